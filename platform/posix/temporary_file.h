// The temporary file of an output on POSIX systems, in the output's folder, and the signals that
// would leave one behind.
#pragma once

#include <sys/types.h>

#include "output_route.h"
#include "system_io.h"

namespace toolset::platform {

// Makes the output's temporary file in file.folder, open for reading and writing in file.handle,
// with the permissions given (less the umask). Where the file system makes them, an unnamed
// file (O_TMPFILE), which nothing outside the process reaches, no signal handler guards and no
// kill leaves behind; elsewhere a file under a temporary name from the start
// (make_named_temporary). DONE; REFUSED where the folder takes no new file (its permissions, a
// file system mounted read only); FAILED.
Attempt make_temporary(OutputFile& file, mode_t permissions);

// Makes the temporary file under a name of its own, file.temporary_path: from then until
// end_temporary, a signal that would end the process removes it first; a signal ignored when it
// is made stays ignored. Where it cannot be made, every signal keeps the action it had.
Attempt make_named_temporary(OutputFile& file, mode_t permissions);

// Ends the temporary file, closing it: when keep is true, renames it over file.final_path (an
// unnamed file named first under a temporary name, both with signals held); otherwise, or where
// closing or renaming it fails, removes it. 0 when it stands under the final name.
int end_temporary(OutputFile& file, bool keep);

}  // namespace toolset::platform
