// sorn: prepares an assembler source for one of two targets, CP/M or MSX-DOS (-cpm) or
// MSX-BASIC (-basic), writing the result to standard output.
#pragma once

#include <string_view>

// Runs the whole program on its command line; returns the exit status.
int run_sorn(int argc, char* argv[]);

// Ends the run: hands the rest of the output to the system and turns a failed write into an
// error with status -1. Returns the final exit status.
int finish_sorn(int status);

// Writes a line of the source exactly as it was read.
void write_line(std::string_view line);

// Writes a line of the source behind the comment prefix, exactly as it was read.
void write_commented_line(std::string_view line);
