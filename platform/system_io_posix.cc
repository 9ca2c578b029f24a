#include "system_io.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>  // renameat
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace toolset::platform {

static_assert(PATH_MAX <= SYSTEM_PATH_CAPACITY, "the target of a symbolic link fits a path buffer");

namespace {

// The standard handles the program was started without, whose places hold stand-ins: known only
// at the start, asked at every name opened later.
bool started_without[STANDARD_ERROR_HANDLE + 1];

}  // namespace

void system_prepare_process() {
  for (int handle = STANDARD_INPUT_HANDLE; handle <= STANDARD_ERROR_HANDLE; ++handle) {
    if (fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    started_without[handle] = true;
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

namespace {

bool same_storage(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino && !S_ISCHR(one.st_mode);
}

}  // namespace

bool system_same_storage(int handle, int other_handle) {
  struct stat one, other;
  return fstat(handle, &one) == 0 && fstat(other_handle, &other) == 0 && same_storage(one, other);
}

bool system_is_terminal(int handle) { return isatty(handle) == 1; }

bool system_is_lead_byte(unsigned char /*byte*/) { return false; }

bool system_terminal_shows_utf8() {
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

long system_write_terminal(int handle, const char* text, std::size_t length, const TextStretch* /*stretches*/) {
  return system_write_all(handle, text, length) == 0 ? static_cast<long>(length) : -1;
}

namespace {

bool leads_to_stand_in(const char* path);

}  // namespace

// A stand-in is no file, as the name would lead to none without it; a directory fails as a read
// of it would.
int system_open_for_reading(const char* path) {
  if (leads_to_stand_in(path)) {
    errno = ENOENT;
    return -1;
  }
  int handle;
  do {
    handle = open(path, O_RDONLY);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) return -1;
  struct stat status;
  bool unknown = fstat(handle, &status) != 0;
  if (unknown || S_ISDIR(status.st_mode)) {
    int error = unknown ? errno : EISDIR;
    close(handle);
    errno = error;
    return -1;
  }
  return handle;
}

const char* system_last_error_text() { return std::strerror(errno); }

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

namespace {

// Whether the status is that of the file or pipe the standard handle leads to.
bool leads_to(int standard_handle, const struct stat& status) {
  struct stat stream;
  return fstat(standard_handle, &stream) == 0 && same_storage(status, stream);
}

// ---- A temporary file, and the signals that would leave it behind ----

// The temporary file a signal must remove before the process ends, or none, and its folder: a
// signal handler reaches nothing but static storage.
const char* volatile temporary_to_remove = nullptr;
volatile int temporary_folder = -1;
// The actions the signals had, put back once the temporary file is gone, a call later.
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

// Catches every signal that would end the process, but not one that is ignored (the program's
// parent meant it to go on, or the program itself ignores it). One call each sets the handler
// and learns the action it replaces; an ignored one is put back at once, and signals are held
// back meanwhile, so that none comes in between.
void catch_ending_signals() {
  struct sigaction action = {};
  action.sa_handler = remove_temporary_and_end;
  sigfillset(&action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction& saved = saved_actions[signal_number];
    caught[signal_number] = !is_left_alone(signal_number) && sigaction(signal_number, &action, &saved) == 0;
    if (caught[signal_number] && saved.sa_handler == SIG_IGN) {
      sigaction(signal_number, &saved, nullptr);
      caught[signal_number] = false;
    }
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

// Creates the temporary file, readable and writable, in the output's folder with the
// permissions given (less the umask); from then on a signal that would end the process removes
// it first. The handle, or -1 with errno set.
int create_temporary(OutputFile& file, mode_t permissions) {
  sigset_t previous;
  hold_signals(&previous);
  catch_ending_signals();
  int handle = -1;
  for (unsigned attempt = 0; handle < 0 && attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
    name_temporary(file.temporary_path, attempt);
    handle = openat(file.folder, file.temporary_path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (handle < 0 && errno != EEXIST) break;
  }
  int error = errno;
  if (handle >= 0) {
    temporary_folder = file.folder;
    temporary_to_remove = file.temporary_path;
  } else {
    restore_signal_actions();
  }
  release_signals(&previous);
  errno = error;
  return handle;
}

// Renames the closed temporary file over the final name when keep is true, and otherwise, or
// when the rename fails, removes it; signals take their own course again. 0 when it was renamed.
int end_temporary(OutputFile& file, bool keep) {
  sigset_t previous;
  hold_signals(&previous);
  int result = keep && renameat(file.folder, file.temporary_path, file.folder, file.final_path) == 0 ? 0 : -1;
  if (result != 0) unlinkat(file.folder, file.temporary_path, 0);
  temporary_to_remove = nullptr;
  restore_signal_actions();
  release_signals(&previous);
  return result;
}

// ---- Where a name leads: its folder and its own name there ----

// Opens a folder to work in: for reading where this user may read it, so that it can be flushed;
// otherwise only as a place, which serves to find, create, rename and remove the names in it and
// to read its flags.
int open_folder(int at, const char* path) {
  int folder = openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  if (folder < 0 && errno == EACCES) folder = openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  return folder;
}

void close_handle(int& handle) {
  if (handle >= 0) close(handle);
  handle = -1;
}

using PathName = char[SYSTEM_PATH_CAPACITY];

// Opens the folder that the path (relative to the folder at) names before its last "/", in
// place of folder, and puts its last name in name. 0, or -1.
int open_folder_of(int& folder, PathName& name, int at, const char* path) {
  char folder_path[SYSTEM_PATH_CAPACITY];
  const char* slash = std::strrchr(path, '/');
  const char* last = slash != nullptr ? slash + 1 : path;
  std::size_t name_length = std::strlen(last);
  // The folder part keeps its slash only where it is all there is: "/name" lies in "/".
  std::size_t folder_length = slash == nullptr ? 0 : slash == path ? 1 : static_cast<std::size_t>(slash - path);
  if (name_length == 0 || name_length >= sizeof name || folder_length >= sizeof folder_path) return -1;
  if (slash == nullptr) {
    std::strcpy(folder_path, ".");
  } else {
    std::memcpy(folder_path, path, folder_length);
    folder_path[folder_length] = '\0';
  }
  int opened = open_folder(at, folder_path);
  if (opened < 0) return -1;
  std::memmove(name, last, name_length + 1);  // the path may lie in name itself
  close_handle(folder);
  folder = opened;
  return 0;
}

// Whether the name in the folder is the stand-in of a standard handle the program was started
// without: the folder is the process's own folder of handles (/proc/self/fd), and the name the
// number of such a handle.
bool names_stand_in(int folder, const char* name) {
  if (name[0] < '0' || name[0] > '0' + STANDARD_ERROR_HANDLE || name[1] != '\0' || !started_without[name[0] - '0']) {
    return false;
  }
  struct stat handles, this_folder;
  return stat("/proc/self/fd", &handles) == 0 && fstat(folder, &this_folder) == 0 &&
         handles.st_dev == this_folder.st_dev && handles.st_ino == this_folder.st_ino;
}

enum class Found { FILE, NOTHING, STAND_IN, FAILURE };

// The most symbolic links followed one after the other, as the system follows them.
constexpr int MOST_LINKS_FOLLOWED = 40;

// Follows the path to where it leads, one symbolic link at a time as the system would: its
// folder, open in folder, and its own name there, in name, of which status tells. Nothing is done
// through a whole path, whose length the system limits. The way ends at the stand-in of a
// standard handle the program was started without, before the link that leads to it.
Found follow_path(const char* path, int& folder, PathName& name, struct stat& status) {
  if (open_folder_of(folder, name, AT_FDCWD, path) != 0) return Found::FAILURE;
  for (int links = 0; links <= MOST_LINKS_FOLLOWED; ++links) {
    if (names_stand_in(folder, name)) return Found::STAND_IN;
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT ? Found::NOTHING : Found::FAILURE;
    }
    if (!S_ISLNK(status.st_mode)) return Found::FILE;
    char link_target[SYSTEM_PATH_CAPACITY];
    ssize_t length = readlinkat(folder, name, link_target, sizeof link_target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link_target) return Found::FAILURE;
    link_target[length] = '\0';
    if (open_folder_of(folder, name, folder, link_target) != 0) return Found::FAILURE;
  }
  return Found::FAILURE;
}

// Whether the path leads to the stand-in of a standard handle the program was started without
// (/dev/stdout, /dev/fd/1, /proc/self/fd/1 with standard output closed): that handle's stream
// is closed, and no file may stand in for it.
bool leads_to_stand_in(const char* path) {
  if (!started_without[STANDARD_INPUT_HANDLE] && !started_without[STANDARD_OUTPUT_HANDLE] &&
      !started_without[STANDARD_ERROR_HANDLE]) {
    return false;
  }
  int folder = -1;
  PathName name;
  struct stat status;
  Found found = follow_path(path, folder, name, status);
  close_handle(folder);
  return found == Found::STAND_IN;
}

// ---- What may be done to a file: its flags, its identity ----

// The flags of a file or folder that decide how it may be replaced.
struct Flags {
  bool append_only_or_immutable;  // no file may truncate it or be renamed over it, or be removed from it,
                                  // not even by the superuser
  bool mount_point;               // a mount of its own (a file bound over another): no file may be renamed over it
};

// Reads the flags through statx, which serves a folder opened only as a place too. A file
// system that keeps no such flags has none. 0, or -1 when they cannot be read.
int read_flags(int handle, Flags& flags) {
  struct statx status;
  if (statx(handle, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &status) != 0) return -1;
  std::uint64_t set = status.stx_attributes & status.stx_attributes_mask;
  flags.append_only_or_immutable = (set & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
  flags.mount_point = (set & STATX_ATTR_MOUNT_ROOT) != 0;
  return 0;
}

constexpr const char* ACCESS_LIST = "system.posix_acl_access";

// Gives the new file the access control list of the one it replaces, or none when that has none
// (the new file may have taken one from its folder's default list). Nothing to do where the file
// system has no lists. 0, or -1.
int copy_access_list(int from, int to) {
  char attribute_value[XATTR_SIZE_MAX];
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
  char attribute_names[XATTR_LIST_MAX];
  char attribute_value[XATTR_SIZE_MAX];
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

enum class Identity {
  GIVEN,
  NOT_OURS_TO_GIVE,  // an owner or group that only the superuser could give
  FAILED,
};

// Gives the new file the identity of the one it replaces: owner and group first, as a change of
// owner clears the set-user and set-group bits; the user.* attributes while the new file is still
// writable by its owner, which setting them needs; the access control list; then the permission
// bits, which leave the list's mask as the replaced file has it.
Identity take_identity(int handle, int replaced_handle, const struct stat& replaced) {
  if (fchown(handle, replaced.st_uid, replaced.st_gid) != 0) {
    return errno == EPERM ? Identity::NOT_OURS_TO_GIVE : Identity::FAILED;
  }
  if (copy_user_attributes(replaced_handle, handle) != 0 || copy_access_list(replaced_handle, handle) != 0 ||
      fchmod(handle, replaced.st_mode & 07777) != 0) {
    return Identity::FAILED;
  }
  return Identity::GIVEN;
}

// ---- The output file ----

bool is_device(int handle) {
  struct stat status;
  return fstat(handle, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode));
}

void note_standard_streams(OutputFile& file, const struct stat& status) {
  file.is_standard_output = leads_to(STANDARD_OUTPUT_HANDLE, status);
  file.is_standard_error = leads_to(STANDARD_ERROR_HANDLE, status);
}

// A device or a pipe, written where it stands.
OutputCreation open_where_it_stands(OutputFile& file, const char* name) {
  do {
    file.handle = open(name, O_WRONLY | O_TRUNC | O_CLOEXEC);
  } while (file.handle < 0 && errno == EINTR);
  if (file.handle < 0) return OUTPUT_NOT_CREATED;
  file.is_device = is_device(file.handle);
  return OUTPUT_CREATED;
}

// Writes the output through a standard handle that leads to it, at that handle's place and in
// its mode (appending stays appending), where opening the file again would empty it. A handle
// that may not be written (opened for reading) is no way to it.
bool write_through(OutputFile& file, int standard_handle) {
  int flags = fcntl(standard_handle, F_GETFL);
  if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) return false;
  file.handle = fcntl(standard_handle, F_DUPFD_CLOEXEC, STANDARD_ERROR_HANDLE + 1);
  if (file.handle < 0) return false;
  file.is_device = is_device(file.handle);
  return true;
}

// Removes the temporary file of an output that will not be completed.
void discard_temporary(OutputFile& file) {
  close_handle(file.handle);
  end_temporary(file, false);
}

// The permissions that creating a file gives it, less the umask.
constexpr mode_t NEW_FILE_PERMISSIONS = 0666;

// A file where there is none: made under a temporary name in the folder the name leads to, as
// creating the file itself would make it, and renamed into place when complete.
OutputCreation create_new_file(OutputFile& file, const char* name) {
  struct stat status;
  if (follow_path(name, file.folder, file.final_path, status) != Found::NOTHING) return OUTPUT_NOT_CREATED;
  file.handle = create_temporary(file, NEW_FILE_PERMISSIONS);
  if (file.handle < 0) return OUTPUT_NOT_CREATED;
  file.route = OUTPUT_RENAMED_INTO_PLACE;
  return OUTPUT_CREATED;
}

// Opens the file found in file.folder, to read its flags, extended attributes and list: for
// reading, or for writing where this user may only write it.
int open_found_file(const OutputFile& file) {
  int handle = openat(file.folder, file.final_path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0 && errno == EACCES) handle = openat(file.folder, file.final_path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  return handle;
}

// Starts the new file that will take the place of the existing one, open in existing: renamed
// over it with its identity, or else copied over it.
OutputCreation start_replacement(OutputFile& file, int existing, const struct stat& replaced) {
  Flags of_file = {}, of_folder = {};
  if (read_flags(existing, of_file) != 0 || read_flags(file.folder, of_folder) != 0 ||
      of_file.append_only_or_immutable || of_folder.append_only_or_immutable) {
    return OUTPUT_NOT_CREATED;
  }
  file.handle = create_temporary(file, S_IRUSR | S_IWUSR);
  if (file.handle < 0) return errno == EACCES ? OUTPUT_FOLDER_READ_ONLY : OUTPUT_NOT_CREATED;
  Identity identity = of_file.mount_point ? Identity::NOT_OURS_TO_GIVE : take_identity(file.handle, existing, replaced);
  if (identity == Identity::GIVEN) {
    file.route = OUTPUT_RENAMED_INTO_PLACE;
    return OUTPUT_CREATED;
  }
  if (identity == Identity::NOT_OURS_TO_GIVE) {
    file.target = openat(file.folder, file.final_path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file.target >= 0) {
      file.route = OUTPUT_COPIED_INTO_PLACE;
      return OUTPUT_CREATED;
    }
  }
  discard_temporary(file);
  return OUTPUT_NOT_CREATED;
}

// An existing file on disk, replaced by a new one. What opening it for writing would refuse, the
// replacement must not do: a file this user may not write (the superuser may), and an append-only
// or immutable file or folder, which nobody may empty or rename over.
OutputCreation replace_file(OutputFile& file, const char* name, const struct stat& replaced) {
  struct stat found;
  if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0 ||
      follow_path(name, file.folder, file.final_path, found) != Found::FILE || found.st_dev != replaced.st_dev ||
      found.st_ino != replaced.st_ino) {
    return OUTPUT_NOT_CREATED;
  }
  int existing = open_found_file(file);
  if (existing < 0) return OUTPUT_NOT_CREATED;
  OutputCreation result = start_replacement(file, existing, replaced);
  close(existing);
  return result;
}

bool is_input(const struct stat& status, const char* input_name) {
  struct stat input_status;
  return S_ISREG(status.st_mode) && stat(input_name, &input_status) == 0 && status.st_dev == input_status.st_dev &&
         status.st_ino == input_status.st_ino;
}

OutputCreation create_output(OutputFile& file, const char* name, const char* input_name) {
  if (leads_to_stand_in(name)) return OUTPUT_NOT_CREATED;
  struct stat existing;
  if (stat(name, &existing) != 0) return errno == ENOENT ? create_new_file(file, name) : OUTPUT_NOT_CREATED;
  note_standard_streams(file, existing);
  if (is_input(existing, input_name)) {
    file.flushes = true;  // the user's only copy
    return replace_file(file, name, existing);
  }
  if ((file.is_standard_output && write_through(file, STANDARD_OUTPUT_HANDLE)) ||
      (file.is_standard_error && write_through(file, STANDARD_ERROR_HANDLE))) {
    return OUTPUT_CREATED;
  }
  if (S_ISREG(existing.st_mode)) return replace_file(file, name, existing);
  return open_where_it_stands(file, name);
}

}  // namespace

OutputCreation output_file_create(OutputFile& file, const char* name, const char* input_name) {
  clear_output_file(file);
  OutputCreation result = create_output(file, name, input_name);
  if (result != OUTPUT_CREATED) close_handle(file.folder);
  return result;
}

namespace {

// Makes the open file readable and writable by its owner, keeping every other permission: 0,
// or -1.
int make_read_write(int handle) {
  struct stat status;
  if (fstat(handle, &status) != 0) return -1;
  const mode_t read_write = S_IRUSR | S_IWUSR;
  if ((status.st_mode & read_write) == read_write) return 0;
  return fchmod(handle, (status.st_mode & 07777) | read_write);
}

// Writes all bytes at the offset: 0, or -1.
int write_all_at(int handle, const char* bytes, std::size_t length, off_t offset) {
  while (length > 0) {
    ssize_t written = pwrite(handle, bytes, length, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return -1;
    bytes += written;
    length -= static_cast<std::size_t>(written);
    offset += written;
  }
  return 0;
}

// Copies the bytes from start to end of one file to the same place in the other: 0, or -1.
int copy_bytes(int from, int to, off_t start, off_t end) {
  char bytes[1 << 14];
  while (start < end) {
    std::size_t length = static_cast<std::size_t>(std::min<off_t>(end - start, sizeof bytes));
    ssize_t count = pread(from, bytes, length, start);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0 || write_all_at(to, bytes, static_cast<std::size_t>(count), start) != 0) return -1;
    start += count;
  }
  return 0;
}

// Cuts the file to the length, as far as the system lets it.
void cut_to(int handle, off_t length) {
  while (ftruncate(handle, length) != 0 && errno == EINTR) {}
}

// Copies the complete new contents from the temporary file over the file itself. What grows the
// file is written first, past its old end, so that a full disk fails the run before a byte of
// the old contents is overwritten (the file is then cut back to its old length); the overwrite
// itself goes into the file's own blocks. 0, or -1.
int copy_into_place(const OutputFile& file) {
  struct stat written, old;
  if (fstat(file.handle, &written) != 0 || fstat(file.target, &old) != 0) return -1;
  if (written.st_size > old.st_size && copy_bytes(file.handle, file.target, old.st_size, written.st_size) != 0) {
    cut_to(file.target, old.st_size);
    return -1;
  }
  if (copy_bytes(file.handle, file.target, 0, std::min(old.st_size, written.st_size)) != 0) return -1;
  if (written.st_size < old.st_size && ftruncate(file.target, written.st_size) != 0) return -1;
  return file.flushes && fsync(file.target) != 0 ? -1 : 0;
}

OutputCompletion completion(bool stored, bool read_write) {
  if (!stored) return OUTPUT_NOT_STORED;
  return read_write ? OUTPUT_STORED : OUTPUT_STORED_MODE_KEPT;
}

OutputCompletion finish_where_it_stands(OutputFile& file) {
  bool read_write = file.is_device || make_read_write(file.handle) == 0;
  return completion(system_close(file.handle) == 0, read_write);
}

// The mode is set on the open file before the rename, so that nothing after it looks a name up.
OutputCompletion finish_renamed(OutputFile& file) {
  bool read_write = make_read_write(file.handle) == 0;
  bool stored = !file.flushes || fsync(file.handle) == 0;  // the data reach the disk before the name does
  stored = system_close(file.handle) == 0 && stored;
  stored = end_temporary(file, stored) == 0;
  // Renamed, the new contents stand under the file's name, and the run has succeeded. The folder
  // is flushed so that the new name survives a power loss; one that cannot be flushed (opened
  // only as a place, or on a file system that flushes no folder) is left as it is.
  if (stored && file.flushes) fsync(file.folder);
  return completion(stored, read_write);
}

OutputCompletion finish_copied(OutputFile& file) {
  bool stored = copy_into_place(file) == 0;
  bool read_write = make_read_write(file.target) == 0;
  stored = system_close(file.target) == 0 && stored;
  file.target = -1;
  discard_temporary(file);
  return completion(stored, read_write);
}

OutputCompletion finish(OutputFile& file) {
  switch (file.route) {
    case OUTPUT_RENAMED_INTO_PLACE: return finish_renamed(file);
    case OUTPUT_COPIED_INTO_PLACE: return finish_copied(file);
    case OUTPUT_WRITTEN_WHERE_IT_STANDS: break;
  }
  return finish_where_it_stands(file);
}

}  // namespace

OutputCompletion output_file_finish(OutputFile& file) {
  OutputCompletion result = finish(file);
  close_handle(file.folder);
  return result;
}

void output_file_abandon(OutputFile& file) {
  if (file.route == OUTPUT_WRITTEN_WHERE_IT_STANDS) {
    system_close(file.handle);
    return;
  }
  close_handle(file.target);
  discard_temporary(file);
  close_handle(file.folder);
}

// The arguments come as the bytes the caller gave; names are those bytes.
void system_take_arguments(int& /*argc*/, char**& /*argv*/) {}

}  // namespace toolset::platform
