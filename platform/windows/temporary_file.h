// The temporary file of an output on Windows, in the folder of its final path, and the console
// events that would leave one behind.
#pragma once

#include "output_route.h"
#include "paths.h"
#include "system_io.h"

namespace toolset::platform {

// Copies the path into the output's final path: 0, or -1 when it does not fit, and the final
// path is empty.
int set_final_path(OutputFile& file, const wchar_t* path);

// Makes the temporary file in the folder of file.final_path, under a name nobody uses, open for
// reading and writing (its bytes are read again when they are copied into place) in
// file.handle. From then until end_temporary, a console event that would end the program (Ctrl+C,
// Ctrl+Break, closing the console, logging off, shutting down) removes it first. DONE; REFUSED
// where the folder takes no new file; FAILED.
Attempt make_temporary(OutputFile& file);

// Holds back the console events while the output is put in place: their handler waits, and once
// it runs, the program's own thread can neither put the file in place nor remove it.
void hold_console_events();
void release_console_events();

// Ends the temporary file, closing it: when keep is true, moves it over file.final_path (through
// to the disk where the output flushes); otherwise, or where the move fails, removes it. 0 when
// it stands under the final path. Console events are held meanwhile.
int end_temporary(OutputFile& file, bool keep);

}  // namespace toolset::platform
