// Where a name leads on POSIX systems, and the stand-ins of the standard handles the program was
// started without.
#include "paths.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "primitives.h"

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

namespace {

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

// The most symbolic links followed one after the other, as the system follows them.
constexpr int MOST_LINKS_FOLLOWED = 40;

}  // namespace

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

}  // namespace toolset::platform
