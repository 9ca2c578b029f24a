#include "system_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(PATH_MAX <= SYSTEM_PATH_CAPACITY, "realpath needs PATH_MAX bytes");

bool system_is_terminal(int handle) { return isatty(handle) == 1; }

bool system_terminal_shows_utf8(void) {
  // The locale's name decides, as the C library would choose it. Loading the locale itself
  // (setlocale and nl_langinfo) would cost a run on a terminal about a third of its start-up.
  static const char* const locale_variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};  // the first set one counts
  for (const char* variable : locale_variables) {
    const char* name = std::getenv(variable);
    if (name != nullptr && *name != '\0') return locale_name_is_utf8(name);
  }
  return false;
}

int system_write_all(int handle, const void* bytes, std::size_t length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    ssize_t written = write(handle, next, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return -1;
    next += written;
    length -= static_cast<std::size_t>(written);
  }
  return 0;
}

long system_write_terminal(int handle, const char* text, std::size_t length, TextSource) {
  return system_write_all(handle, text, length) == 0 ? static_cast<long>(length) : -1;
}

int system_open_for_reading(const char* path) {
  int handle;
  do {
    handle = open(path, O_RDONLY);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) return -1;
  struct stat status;
  if (fstat(handle, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(handle);
    return -1;
  }
  return handle;
}

long system_read(int handle, void* bytes, std::size_t length) {
  ssize_t count;
  do {
    count = read(handle, bytes, length);
  } while (count < 0 && errno == EINTR);
  return static_cast<long>(count);
}

long system_seek_to_end(int handle) { return static_cast<long>(lseek(handle, 0, SEEK_END)); }

int system_seek_to_start(int handle) { return lseek(handle, 0, SEEK_SET) == 0 ? 0 : -1; }

int system_close(int handle) { return close(handle) == 0 || errno == EINTR ? 0 : -1; }

// Whether name is the regular file input_name itself (the same file, by any name).
static bool is_same_regular_file(const char* name, const char* input_name, struct stat* status) {
  struct stat input_status;
  return stat(name, status) == 0 && S_ISREG(status->st_mode) && stat(input_name, &input_status) == 0 &&
         status->st_dev == input_status.st_dev && status->st_ino == input_status.st_ino;
}

// Opens a temporary file beside the input, with the input's permissions and owner.
static int create_replacement(OutputFile* file, const char* name, const struct stat* input_status) {
  if (realpath(name, file->final_path) == nullptr) return -1;
  int length = std::snprintf(file->temporary_path, sizeof file->temporary_path, "%s.XXXXXX", file->final_path);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof file->temporary_path) return -1;
  int handle = mkstemp(file->temporary_path);
  if (handle < 0) return -1;
  fchmod(handle, input_status->st_mode & 07777);
  if (fchown(handle, input_status->st_uid, input_status->st_gid) != 0) {
    // Not ours to give away: the replacement simply belongs to whoever runs the program.
  }
  file->replaces_input = true;
  return handle;
}

int output_file_create(OutputFile* file, const char* name, const char* input_name) {
  file->replaces_input = false;
  struct stat status;
  if (is_same_regular_file(name, input_name, &status)) {
    file->handle = create_replacement(file, name, &status);
  } else {
    do {
      file->handle = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    } while (file->handle < 0 && errno == EINTR);
  }
  return file->handle < 0 ? -1 : 0;
}

int output_file_finish(OutputFile* file) {
  int result = system_close(file->handle);
  if (file->replaces_input) {
    if (result == 0) result = rename(file->temporary_path, file->final_path) == 0 ? 0 : -1;
    if (result != 0) unlink(file->temporary_path);
  }
  return result;
}

void output_file_abandon(OutputFile* file) {
  system_close(file->handle);
  if (file->replaces_input) unlink(file->temporary_path);
}

int file_make_read_write(const char* name) {
  struct stat status;
  if (stat(name, &status) != 0) return -1;
  const mode_t read_write = S_IRUSR | S_IWUSR;
  if ((status.st_mode & read_write) == read_write) return 0;
  return chmod(name, (status.st_mode & 07777) | read_write) == 0 ? 0 : -1;
}
