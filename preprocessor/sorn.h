// sorn: prepares an assembler source for one of two targets, CP/M or MSX-DOS (-cpm) or
// MSX-BASIC (-basic), writing the result to standard output.
#pragma once

namespace sorn {

// Runs the whole program on its command line; returns the exit status.
int run_sorn(int argc, char* argv[]);

// Ends the run: hands the rest of the output to the system and turns a failed write into an
// error with status -1. Returns the final exit status.
int finish_sorn(int status);

}  // namespace sorn
