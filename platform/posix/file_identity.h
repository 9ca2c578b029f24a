// What may be done to a file on POSIX systems, and what a file that replaces it takes of it: its
// flags, and its identity (owner, group, permission bits, access control list, user.* attributes).
#pragma once

#include <sys/stat.h>

#include "output_route.h"

namespace toolset::platform {

// The flags of a file or folder that decide how it may be replaced.
struct Flags {
  bool append_only_or_immutable;  // no file may truncate it or be renamed over it, or be removed from it,
                                  // not even by the superuser
  bool mount_point;               // a mount of its own (a file bound over another): no file may be renamed over it
};

// Reads the flags through statx, which serves a folder opened only as a place too. A file
// system that keeps no such flags has none. 0, or -1 when they cannot be read.
int read_flags(int handle, Flags& flags);

// Gives the new file, open in handle, the identity of the one it replaces, open in
// replaced_handle, whose status is replaced: DONE; REFUSED where only the superuser could give
// its owner or group; FAILED where the system refused anything else (a full disk, a quota).
Attempt take_identity(int handle, int replaced_handle, const struct stat& replaced);

}  // namespace toolset::platform
