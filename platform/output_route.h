// The route an output takes, chosen in one place for every platform from the facts each
// platform gathers about the file the output is named after. Nothing here touches the system.
#pragma once

#include "system_io.h"

namespace toolset::platform {

// Where the output's name leads.
enum class OutputKind {
  UNREACHABLE,     // nowhere: a look-up that failed, a name the system refuses, the stand-in of a closed handle
  NOTHING,         // no file: a new one is made
  DEVICE_OR_PIPE,  // a device (the null device, a terminal), a pipe: written where it stands
  FILE_ON_DISK,    // a file that stands there, on disk
};

// Whether this user could open a file on disk for writing.
enum class OutputAccess {
  WRITABLE,
  NOT_WRITABLE,           // its permissions, a read-only attribute, another program that keeps it from being written
  READ_ONLY_FILE_SYSTEM,  // it lies on a file system mounted read only, as its folder does
};

// What came of an attempt, which the gathering makes only where its outcome may decide the route.
enum class Attempt {
  NOT_MADE,  // not attempted: the facts known already settled the route
  DONE,
  REFUSED,  // a temporary file: its folder is read only; the identity: only the superuser could give it
  FAILED,   // anything else the system answered (a full disk, a quota, a failing disk)
};

// What is known of the file an output is named after.
struct OutputFacts {
  OutputKind kind = OutputKind::UNREACHABLE;
  bool is_input = false;         // the file the program read
  bool standard_stream = false;  // the file or pipe that a writable standard output or error leads to
  OutputAccess access = OutputAccess::NOT_WRITABLE;  // of a file on disk
  bool protected_by_flag = false;                    // append-only or immutable, the file or its folder
  bool mount_point = false;                          // a mount of its own: no file may be renamed over it
  bool open_elsewhere = false;                       // held open by another, which no file may be moved over (Windows)
  Attempt temporary = Attempt::NOT_MADE;             // a temporary file in the folder of the file
  Attempt identity = Attempt::NOT_MADE;              // the identity of the file given to the temporary file
};

// Whether a route through a temporary file is still open under the facts known: only then does
// the gathering make one, and then give it the identity of a file on disk.
bool temporary_file_may_serve(const OutputFacts& facts);

// The route of the output under the facts: a refusal (OUTPUT_REFUSED, OUTPUT_REFUSED_FOLDER_READ_ONLY)
// or the way its bytes reach it.
OutputRoute choose_output_route(const OutputFacts& facts);

}  // namespace toolset::platform
