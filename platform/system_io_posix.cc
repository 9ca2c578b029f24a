#include "system_io.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/limits.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>  // renameat
#include <cstdlib>
#include <cstring>
#include <ctime>

static_assert(PATH_MAX <= SYSTEM_PATH_CAPACITY, "the target of a symbolic link fits a path buffer");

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

void system_ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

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

// Whether the status is that of the file or pipe the standard handle leads to.
static bool leads_to(int standard_handle, const struct stat& status) {
  struct stat stream;
  return fstat(standard_handle, &stream) == 0 && same_storage(status, stream);
}

// ---- A temporary file, and the signals that would leave it behind ----

namespace {

// The temporary file a signal must remove before the process ends, or none, and its folder.
const char* volatile temporary_to_remove = nullptr;
volatile int temporary_folder = -1;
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
  if (const char* name = temporary_to_remove) unlinkat(temporary_folder, name, 0);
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

constexpr int TEMPORARY_NAME_ATTEMPTS = 100;

// A name for the temporary file that no other file is likely to have: ".tov" and six letters
// or digits drawn from the clock, the process and the attempt.
void name_temporary(char* name, unsigned attempt) {
  static const char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t value = static_cast<std::uint64_t>(now.tv_nsec) ^ static_cast<std::uint64_t>(now.tv_sec) << 32 ^
                        static_cast<std::uint64_t>(getpid()) << 12 ^ attempt;
  value *= 0x9E3779B97F4A7C15u;  // spreads every bit of the mixture over the digits taken
  std::memcpy(name, ".tov", 4);
  for (int place = 4; place < 10; ++place, value /= sizeof characters - 1) {
    name[place] = characters[value % (sizeof characters - 1)];
  }
  name[10] = '\0';
}

// Creates the temporary file in the folder of the file it replaces; from then on a signal that
// would end the process removes it first. The handle, or -1 with errno set.
int create_temporary(OutputFile* file) {
  sigset_t previous;
  hold_signals(&previous);
  catch_ending_signals();
  int handle = -1;
  for (unsigned attempt = 0; handle < 0 && attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
    name_temporary(file->temporary_path, attempt);
    handle = openat(file->folder, file->temporary_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0 && errno != EEXIST) break;
  }
  int error = errno;
  if (handle >= 0) {
    temporary_folder = file->folder;
    temporary_to_remove = file->temporary_path;
  } else {
    restore_signal_actions();
  }
  release_signals(&previous);
  errno = error;
  return handle;
}

// Renames the closed temporary file over the final name when keep is true, and otherwise, or
// when the rename fails, removes it; signals take their own course again. 0 when it was renamed.
int end_temporary(OutputFile* file, bool keep) {
  sigset_t previous;
  hold_signals(&previous);
  int result = keep && renameat(file->folder, file->temporary_path, file->folder, file->final_path) == 0 ? 0 : -1;
  if (result != 0) unlinkat(file->folder, file->temporary_path, 0);
  temporary_to_remove = nullptr;
  restore_signal_actions();
  release_signals(&previous);
  return result;
}

}  // namespace

// ---- The file replaced: its folder and its own name there ----

// Opens a folder to work in: for reading where this user may read it, so that it can be flushed
// and its flags read; otherwise only as a place, which serves to find, create, rename and
// remove the names in it.
static int open_folder(int at, const char* path) {
  int folder = openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  if (folder < 0 && errno == EACCES) folder = openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  return folder;
}

static void close_folder(OutputFile* file) {
  if (file->folder >= 0) close(file->folder);
  file->folder = -1;
}

// Opens the folder that the path (relative to the folder at) names before its last "/", in
// place of file->folder, and puts its last name in final_path. 0, or -1.
static int open_folder_of(OutputFile* file, int at, const char* path) {
  static char folder_path[SYSTEM_PATH_CAPACITY];
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  std::size_t name_length = std::strlen(name);
  // The folder part keeps its slash only where it is all there is: "/name" lies in "/".
  std::size_t folder_length = slash == nullptr ? 0 : slash == path ? 1 : static_cast<std::size_t>(slash - path);
  if (name_length == 0 || name_length >= sizeof file->final_path || folder_length >= sizeof folder_path) return -1;
  if (slash == nullptr) {
    std::strcpy(folder_path, ".");
  } else {
    std::memcpy(folder_path, path, folder_length);
    folder_path[folder_length] = '\0';
  }
  int folder = open_folder(at, folder_path);
  if (folder < 0) return -1;
  std::memcpy(file->final_path, name, name_length + 1);
  close_folder(file);
  file->folder = folder;
  return 0;
}

// The most symbolic links followed one after the other, as the system follows them.
constexpr int MOST_LINKS_FOLLOWED = 40;

// Finds the file that the name leads to, following symbolic links as the system would: its
// folder, open in file->folder, and its own name there, in final_path. The file found must be
// the one replaced. Nothing here is done through a whole path, whose length the system limits.
// 0, or -1.
static int find_replaced_file(OutputFile* file, const char* name, const struct stat& replaced) {
  static char link_target[SYSTEM_PATH_CAPACITY];
  if (open_folder_of(file, AT_FDCWD, name) != 0) return -1;
  for (int links = 0; links <= MOST_LINKS_FOLLOWED; ++links) {
    struct stat status;
    if (fstatat(file->folder, file->final_path, &status, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (!S_ISLNK(status.st_mode)) return status.st_dev == replaced.st_dev && status.st_ino == replaced.st_ino ? 0 : -1;
    ssize_t length = readlinkat(file->folder, file->final_path, link_target, sizeof link_target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link_target) return -1;
    link_target[length] = '\0';
    if (open_folder_of(file, file->folder, link_target) != 0) return -1;
  }
  return -1;
}

// Whether the file or folder is append-only or immutable: then no file may truncate it or be
// renamed over it, or be removed from it, not even by the superuser. Where the flags cannot be
// read (a file system without them), it is neither.
static bool is_append_only_or_immutable(int handle) {
  int flags = 0;
  return ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// ---- The identity of the file replaced ----

namespace {

constexpr const char* ACCESS_LIST = "system.posix_acl_access";
char attribute_names[XATTR_LIST_MAX];
char attribute_value[XATTR_SIZE_MAX];

// Gives the new file the access control list of the one it replaces, or none when that has none
// (the new file may have taken one from its folder's default list). Nothing to do where the file
// system has no lists. 0, or -1.
int copy_access_list(int from, int to) {
  ssize_t length = fgetxattr(from, ACCESS_LIST, attribute_value, sizeof attribute_value);
  if (length >= 0) return fsetxattr(to, ACCESS_LIST, attribute_value, static_cast<std::size_t>(length), 0);
  if (errno == ENOTSUP) return 0;
  if (errno != ENODATA) return -1;
  return fremovexattr(to, ACCESS_LIST) == 0 || errno == ENODATA || errno == ENOTSUP ? 0 : -1;
}

// Copies the user.* extended attributes. The other kinds are the system's (security labels and
// file capabilities, which stay behind, and the access control list) or the superuser's
// (trusted.*). 0, or -1.
int copy_user_attributes(int from, int to) {
  ssize_t list_length = flistxattr(from, attribute_names, sizeof attribute_names);
  if (list_length < 0) return errno == ENOTSUP ? 0 : -1;
  for (const char* name = attribute_names; name < attribute_names + list_length; name += std::strlen(name) + 1) {
    if (std::strncmp(name, "user.", 5) != 0) continue;
    ssize_t length = fgetxattr(from, name, attribute_value, sizeof attribute_value);
    if (length < 0 && errno == ENODATA) continue;  // removed meanwhile
    if (length < 0 || fsetxattr(to, name, attribute_value, static_cast<std::size_t>(length), 0) != 0) return -1;
  }
  return 0;
}

// Gives the new file the identity of the one it replaces: owner and group first, as a change of
// owner clears the set-user and set-group bits; the user.* attributes while the new file is still
// writable by its owner, which setting them needs; the access control list; then the permission
// bits, which leave the list's mask as the replaced file has it. 0, or -1 when some of it is not
// this user's to give.
int take_identity(int handle, int replaced_handle, const struct stat& replaced) {
  if (fchown(handle, replaced.st_uid, replaced.st_gid) != 0) return -1;
  if (copy_user_attributes(replaced_handle, handle) != 0 || copy_access_list(replaced_handle, handle) != 0) return -1;
  return fchmod(handle, replaced.st_mode & 07777);
}

}  // namespace

// ---- The output file ----

static bool is_device(int handle) {
  struct stat status;
  return fstat(handle, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode));
}

static void note_standard_streams(OutputFile* file, const struct stat& status) {
  file->is_standard_output = leads_to(STANDARD_OUTPUT_HANDLE, status);
  file->is_standard_error = leads_to(STANDARD_ERROR_HANDLE, status);
}

static OutputCreation open_for_writing(OutputFile* file, const char* name) {
  do {
    file->handle = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (file->handle < 0 && errno == EINTR);
  if (file->handle < 0) return OUTPUT_NOT_CREATED;
  struct stat status;
  if (fstat(file->handle, &status) == 0) note_standard_streams(file, status);
  file->is_device = is_device(file->handle);
  return OUTPUT_CREATED;
}

// Writes the output through a standard handle that leads to it, at that handle's place and in
// its mode (appending stays appending), where opening the file again would empty it. A handle
// that may not be written (opened for reading) is no way to it.
static bool write_through(OutputFile* file, int standard_handle) {
  int flags = fcntl(standard_handle, F_GETFL);
  if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) return false;
  file->handle = fcntl(standard_handle, F_DUPFD_CLOEXEC, STANDARD_ERROR_HANDLE + 1);
  if (file->handle < 0) return false;
  file->is_device = is_device(file->handle);
  return true;
}

// Creates a temporary file in the folder of the file replaced, with that file's identity. Where
// the identity cannot be given, the file is written in place, keeping its own.
static OutputCreation create_replacement(OutputFile* file, const char* name, int input, const struct stat& replaced) {
  file->handle = create_temporary(file);
  if (file->handle < 0) return errno == EACCES ? OUTPUT_FOLDER_READ_ONLY : OUTPUT_NOT_CREATED;
  if (take_identity(file->handle, input, replaced) != 0) {
    close(file->handle);
    end_temporary(file, false);
    return open_for_writing(file, name);
  }
  file->replaces_input = true;
  return OUTPUT_CREATED;
}

// The input named as the output, replaced through a new file. What opening it for writing would
// refuse, a rename must not do: a file this user may not write (the superuser may), and an
// append-only or immutable file or folder, which nobody may empty or rename over.
static OutputCreation replace_input(OutputFile* file, const char* name, const struct stat& replaced) {
  if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0 || find_replaced_file(file, name, replaced) != 0) {
    close_folder(file);
    return OUTPUT_NOT_CREATED;
  }
  OutputCreation result = OUTPUT_NOT_CREATED;
  int input = openat(file->folder, file->final_path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (input >= 0 && !is_append_only_or_immutable(input) && !is_append_only_or_immutable(file->folder)) {
    result = create_replacement(file, name, input, replaced);
  }
  if (input >= 0) close(input);
  if (!file->replaces_input) close_folder(file);
  return result;
}

static bool is_input(const struct stat& status, const char* input_name) {
  struct stat input_status;
  return S_ISREG(status.st_mode) && stat(input_name, &input_status) == 0 && status.st_dev == input_status.st_dev &&
         status.st_ino == input_status.st_ino;
}

OutputCreation output_file_create(OutputFile* file, const char* name, const char* input_name) {
  file->replaces_input = false;
  file->is_standard_output = false;
  file->is_standard_error = false;
  file->is_device = false;
  file->folder = -1;
  struct stat existing;
  if (stat(name, &existing) != 0) return open_for_writing(file, name);
  note_standard_streams(file, existing);
  if (is_input(existing, input_name)) return replace_input(file, name, existing);
  if ((file->is_standard_output && write_through(file, STANDARD_OUTPUT_HANDLE)) ||
      (file->is_standard_error && write_through(file, STANDARD_ERROR_HANDLE))) {
    return OUTPUT_CREATED;
  }
  return open_for_writing(file, name);
}

int output_file_finish(OutputFile* file) {
  if (!file->replaces_input) return system_close(file->handle);
  bool stored = fsync(file->handle) == 0;  // the data reach the disk before the name does
  stored = system_close(file->handle) == 0 && stored;
  int result = end_temporary(file, stored);
  // Renamed, the new contents stand under the input's name, and the run has succeeded. The
  // folder is flushed so that the new name survives a power loss; one that cannot be flushed
  // (opened only as a place, or on a file system that flushes no folder) is left as it is.
  if (result == 0) fsync(file->folder);
  close_folder(file);
  return result;
}

void output_file_abandon(OutputFile* file) {
  system_close(file->handle);
  if (!file->replaces_input) return;
  end_temporary(file, false);
  close_folder(file);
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
