// Where a name leads on POSIX systems: its folder, open, and its own name there, found one
// symbolic link at a time; and the stand-ins of the standard handles the program was started
// without, to which no name may lead.
#pragma once

#include <sys/stat.h>

#include "system_io.h"

namespace toolset::platform {

using PathName = char[SYSTEM_PATH_CAPACITY];

enum class Found { FILE, NOTHING, STAND_IN, FAILURE };

// Follows the path to where it leads, one symbolic link at a time as the system would, through at
// most as many links one after the other as the system follows: its folder, open in folder (in
// place of the one open there), and its own name there, in name, of which status tells (FILE,
// of any kind but a link) or nothing stands (NOTHING). Nothing is done through a whole path,
// whose length the system limits. The way ends at the stand-in of a standard handle the program
// was started without (STAND_IN), before the link that leads to it.
Found follow_path(const char* path, int& folder, PathName& name, struct stat& status);

// Whether the path leads to the stand-in of a standard handle the program was started without
// (/dev/stdout, /dev/fd/1, /proc/self/fd/1 with standard output closed): that handle's stream
// is closed, and no file may stand in for it.
bool leads_to_stand_in(const char* path);

}  // namespace toolset::platform
