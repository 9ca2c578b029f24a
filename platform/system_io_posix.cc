#include "system_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static_assert(PATH_MAX <= SYSTEM_PATH_CAPACITY, "realpath needs PATH_MAX bytes");

void system_prepare_process() {
  for (int handle = STANDARD_INPUT_HANDLE; handle <= STANDARD_ERROR_HANDLE; ++handle) {
    if (fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free handle is this one, the handles below it being open by now.
    int null_device = open("/dev/null", handle == STANDARD_INPUT_HANDLE ? O_WRONLY : O_RDONLY);
    if (null_device >= 0 && null_device != handle) {
      dup2(null_device, handle);
      close(null_device);
    }
  }
  std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
}

static bool same_storage(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino && !S_ISCHR(one.st_mode);
}

bool system_same_storage(int handle, int other_handle) {
  struct stat one, other;
  return fstat(handle, &one) == 0 && fstat(other_handle, &other) == 0 && same_storage(one, other);
}

bool system_is_terminal(int handle) { return isatty(handle) == 1; }

bool system_is_lead_byte(unsigned char) { return false; }

bool system_terminal_shows_utf8(void) {
  // Terminals show UTF-8 today; a locale that names no character set (C or POSIX, as containers,
  // ssh sessions and CI shells often have) or none at all says nothing against it. Only the
  // name is read: loading the locale itself (setlocale and nl_langinfo) would cost a run on a
  // terminal about a third of its start-up.
  static const char* const locale_variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};  // the first set one counts
  for (const char* variable : locale_variables) {
    const char* name = std::getenv(variable);
    if (name != nullptr && *name != '\0') return locale_name_shows_utf8(name);
  }
  return true;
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

long system_write_terminal(int handle, const char* text, std::size_t length, const TextRun*) {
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

static bool is_standard_output(const struct stat& status) {
  struct stat output_status;
  return fstat(STANDARD_OUTPUT_HANDLE, &output_status) == 0 && same_storage(status, output_status);
}

// ---- A temporary file, and the signals that would leave it behind ----

namespace {

// The temporary file a signal must remove before the process ends, or none.
const char* volatile temporary_to_remove = nullptr;
struct sigaction saved_actions[NSIG];
bool caught[NSIG];

// Signals whose default action does not end the process, and those no handler can catch.
bool is_left_alone(int signal_number) {
  switch (signal_number) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH: return true;
    default: return false;
  }
}

// Removes the temporary file and ends the process as the signal would have ended it. Only
// async-signal-safe calls.
void remove_temporary_and_end(int signal_number) {
  if (const char* path = temporary_to_remove) unlink(path);
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigaction(signal_number, &default_action, nullptr);
  sigset_t this_signal;
  sigemptyset(&this_signal);
  sigaddset(&this_signal, signal_number);
  sigprocmask(SIG_UNBLOCK, &this_signal, nullptr);
  raise(signal_number);
}

// Catches every signal that would end the process, but not one that was ignored when the
// program started (its parent meant it to go on).
void catch_ending_signals() {
  struct sigaction action = {};
  action.sa_handler = remove_temporary_and_end;
  sigfillset(&action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    caught[signal_number] =
        !is_left_alone(signal_number) && sigaction(signal_number, nullptr, &saved_actions[signal_number]) == 0 &&
        saved_actions[signal_number].sa_handler != SIG_IGN && sigaction(signal_number, &action, nullptr) == 0;
  }
}

void restore_signal_actions() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (caught[signal_number]) sigaction(signal_number, &saved_actions[signal_number], nullptr);
  }
}

// Signals are held back while the temporary file comes and goes, so that none finds it half made.
void hold_signals(sigset_t* previous) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, previous);
}

void release_signals(const sigset_t* previous) { sigprocmask(SIG_SETMASK, previous, nullptr); }

// Creates the temporary file from the template (mkstemp); from then on a signal that would end
// the process removes it first. The handle, or -1 with errno set.
int create_temporary(char* path) {
  sigset_t previous;
  hold_signals(&previous);
  catch_ending_signals();
  int handle = mkstemp(path);
  int error = errno;
  if (handle >= 0) {
    temporary_to_remove = path;
  } else {
    restore_signal_actions();
  }
  release_signals(&previous);
  errno = error;
  return handle;
}

// Renames the closed temporary file over the final path when keep is true, and otherwise, or
// when the rename fails, removes it; signals take their own course again. 0 when it was renamed.
int end_temporary(OutputFile* file, bool keep) {
  sigset_t previous;
  hold_signals(&previous);
  int result = keep && rename(file->temporary_path, file->final_path) == 0 ? 0 : -1;
  if (result != 0) unlink(file->temporary_path);
  temporary_to_remove = nullptr;
  restore_signal_actions();
  release_signals(&previous);
  return result;
}

}  // namespace

// ---- The output file ----

static bool is_device(int handle) {
  struct stat status;
  return fstat(handle, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode));
}

static OutputCreation open_for_writing(OutputFile* file, const char* name) {
  do {
    file->handle = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  } while (file->handle < 0 && errno == EINTR);
  if (file->handle < 0) return OUTPUT_NOT_CREATED;
  file->is_standard_output = system_same_storage(file->handle, STANDARD_OUTPUT_HANDLE);
  file->is_device = is_device(file->handle);
  return OUTPUT_CREATED;
}

// The temporary name: the final path's folder and a short name of fixed length, which fits
// however long the final name is. 0, or -1 when it does not fit the buffer.
static int name_temporary(OutputFile* file) {
  const char* slash = std::strrchr(file->final_path, '/');  // there is one: the path is absolute
  int folder_length = static_cast<int>(slash - file->final_path) + 1;
  int length = std::snprintf(
      file->temporary_path, sizeof file->temporary_path, "%.*s.tovXXXXXX", folder_length, file->final_path);
  return length >= 0 && static_cast<std::size_t>(length) < sizeof file->temporary_path ? 0 : -1;
}

// Gives the new file the owner, group and permission bits of the file it replaces, the owner
// first, as a change of owner clears the set-user and set-group bits. 0, or -1 when the owner
// or the group is not this user's to give.
static int take_identity(int handle, const struct stat* replaced) {
  if (fchown(handle, replaced->st_uid, replaced->st_gid) != 0) return -1;
  return fchmod(handle, replaced->st_mode & 07777);
}

// Opens a temporary file in the folder of the file being replaced, with that file's identity.
// Where the identity cannot be given, the file is written in place, keeping its own.
static OutputCreation create_replacement(OutputFile* file, const char* name, const struct stat* replaced) {
  if (realpath(name, file->final_path) == nullptr || name_temporary(file) != 0) return OUTPUT_NOT_CREATED;
  file->handle = create_temporary(file->temporary_path);
  if (file->handle < 0) return errno == EACCES ? OUTPUT_FOLDER_READ_ONLY : OUTPUT_NOT_CREATED;
  if (take_identity(file->handle, replaced) != 0) {
    close(file->handle);
    end_temporary(file, false);
    return open_for_writing(file, name);
  }
  file->replaces_input = true;
  return OUTPUT_CREATED;
}

OutputCreation output_file_create(OutputFile* file, const char* name, const char* input_name) {
  file->replaces_input = false;
  file->is_standard_output = false;
  file->is_device = false;
  struct stat existing;
  if (!is_same_regular_file(name, input_name, &existing)) return open_for_writing(file, name);
  // What opening the file for writing would refuse, a rename must not do; the superuser may.
  if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) return OUTPUT_NOT_CREATED;
  file->is_standard_output = is_standard_output(existing);
  return create_replacement(file, name, &existing);
}

// Flushes the folder of the renamed file, so that its new entry survives a power loss. The
// temporary name has gone: its folder part names the folder. A folder this user may not read
// cannot be flushed and is left as it is.
static int flush_folder(char* temporary_path) {
  char* slash = std::strrchr(temporary_path, '/');
  slash[slash == temporary_path ? 1 : 0] = '\0';
  int folder = open(temporary_path, O_RDONLY | O_DIRECTORY);
  if (folder < 0) return 0;
  int result = fsync(folder) == 0 ? 0 : -1;
  close(folder);
  return result;
}

int output_file_finish(OutputFile* file) {
  if (!file->replaces_input) return system_close(file->handle);
  bool stored = fsync(file->handle) == 0;  // the data reach the disk before the name does
  stored = system_close(file->handle) == 0 && stored;
  if (end_temporary(file, stored) != 0) return -1;
  return flush_folder(file->temporary_path);
}

void output_file_abandon(OutputFile* file) {
  system_close(file->handle);
  if (file->replaces_input) end_temporary(file, false);
}

int file_make_read_write(const char* name) {
  struct stat status;
  if (stat(name, &status) != 0) return -1;
  const mode_t read_write = S_IRUSR | S_IWUSR;
  if ((status.st_mode & read_write) == read_write) return 0;
  return chmod(name, (status.st_mode & 07777) | read_write) == 0 ? 0 : -1;
}

// The arguments come as the bytes the caller gave; names are those bytes.
void system_take_arguments(int*, char***) {}
