#include "file_identity.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace toolset::platform {

int read_flags(int handle, Flags& flags) {
  struct statx status;
  if (statx(handle, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &status) != 0) return -1;
  std::uint64_t set = status.stx_attributes & status.stx_attributes_mask;
  flags.append_only_or_immutable = (set & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
  flags.mount_point = (set & STATX_ATTR_MOUNT_ROOT) != 0;
  return 0;
}

namespace {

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

}  // namespace

// Owner and group first, as a change of owner clears the set-user and set-group bits; the user.*
// attributes while the new file is still writable by its owner, which setting them needs; the
// access control list; then the permission bits, which leave the list's mask as the replaced
// file has it.
Attempt take_identity(int handle, int replaced_handle, const struct stat& replaced) {
  if (fchown(handle, replaced.st_uid, replaced.st_gid) != 0) return errno == EPERM ? Attempt::REFUSED : Attempt::FAILED;
  if (copy_user_attributes(replaced_handle, handle) != 0 || copy_access_list(replaced_handle, handle) != 0 ||
      fchmod(handle, replaced.st_mode & 07777) != 0) {
    return Attempt::FAILED;
  }
  return Attempt::DONE;
}

}  // namespace toolset::platform
