// The converter's run from command line to exit status: quilmore [options] readfile.
#pragma once

#include <cstdint>

#include "intel_hex.h"

namespace toolset::quilmore {

// Exit statuses.
constexpr int STATUS_DONE = 0;
constexpr int STATUS_HELP_SHOWN = 1;   // no input file named
constexpr int STATUS_FAILED = -1;      // command line, input, range or output creation
constexpr int STATUS_SHORT_WRITE = 8;  // the image did not reach the output file whole

// The help screen, in the language in force, on standard output.
void print_usage();

// Reads the input file into memory_image (read_intel_hex) and reports a failure on standard
// error, naming the file, in the language in force. Returns the reader's result.
HexResult read_hex_input(const char* name, std::int32_t* lowest, std::int32_t* highest);

// Settles the output name in the options for the input (settle_output_name): the -o name as
// given, the input name with a new extension, or the -o name with the -k extension. Returns
// the name, or nullptr after the message when it would not fit its buffer.
const char* output_name_for(const char* input_name);

// Runs one conversion and returns the exit status. The language switch must hold the
// build default.
int run_quilmore(int argc, char* argv[]);

}  // namespace toolset::quilmore
