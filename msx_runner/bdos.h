// The BDOS of CP/M 2.2 and MSX-DOS 1 as the machine serves it: the functions of
// bdos_functions.def, each a routine that does its work and returns to the caller.
#pragma once

#include "served_calls.h"

namespace toolset::msxrun {

// Serves the function in C: its routine, or the end of the run that names it.
Outcome serve_bdos(Run& run);

// The name of the BDOS function, or nullptr.
const char* bdos_function_name(unsigned function);

}  // namespace toolset::msxrun
