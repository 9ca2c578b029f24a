// The command-line options of quilmore: [-s<hex>] [-e<hex>] [-k<extension>] [-o<writefile>]
// [-A|-N] before the input file, which is always the last argument.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command_line.h"
#include "message.h"

namespace toolset::quilmore {

// The output name: at most 1999 characters.
constexpr std::size_t OUTPUT_NAME_SIZE = 2000;

// What the command line asks for, as the option scan leaves it; value-initialised, nothing is
// given and both texts are empty.
struct QuilmoreOptions {
  std::int32_t start_address;                    // -s, looked at only when start_given
  bool start_given;                              // -s was given, also without a value
  std::int32_t end_address;                      // -e, looked at only when end_given
  bool end_given;                                // -e was given, also without a value
  char output_extension[OUTPUT_EXTENSION_SIZE];  // -k; empty unless given
  const char* given_output_name;                 // -o as given, at most 1999 characters; nullptr unless given
  char output_name[OUTPUT_NAME_SIZE];            // the output name when it is built from another
};

// Scans the arguments between the program name and the last argument into the options, and the
// letters A and N into the language, from left to right. Returns the first faulty option's
// refusal, for the driver to print in the language the scan had reached; nothing when all pass.
Refusal scan_options(QuilmoreOptions& options, Language& language, int argc, char* argv[]);

}  // namespace toolset::quilmore
