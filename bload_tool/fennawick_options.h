// The command line of fennawick: [options] readfile [writefile]. An argument that begins with
// "-" holds option letters; every other argument is a file name, unless it is the value of
// a value letter that ends the argument before it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command_line.h"
#include "message.h"

namespace toolset::fennawick {

// Names that fennawick builds or changes are held in a buffer of this size.
constexpr std::size_t OUTPUT_NAME_SIZE = 1000;

// A hexadecimal option (-o, -s, -r, -j): whether it was given and its value as read.
struct HexOption {
  bool given;
  std::int32_t value;
};

// What the command line asks for: the option scan and the positional pass fill the first
// part, the value checks and the settling of the output name the two texts. Value-initialised,
// nothing is given and both texts are empty.
struct FennawickOptions {
  HexOption org;                                 // -o: load address
  HexOption size;                                // -s: load size written into the header
  HexOption run_address;                         // -r: run address
  HexOption jump;                                // -j: target of a JP over the first bytes
  bool bds_c_jump_requested;                     // -b: the jump into the BDS C start-up
  const char* extension_text;                    // -k: the text as given; nullptr when -k was not given
  const char* input_name;                        // first file name; nullptr when there is none
  const char* given_output_name;                 // second file name; nullptr when there is none
  char output_extension[OUTPUT_EXTENSION_SIZE];  // the -k text once its length is checked
  char output_name[OUTPUT_NAME_SIZE];            // the output name when it is built from another
};

// The positional pass: takes the file names into the options, changing nothing else. Returns
// false when a third file name is met.
bool take_file_names(FennawickOptions& options, int argc, char* argv[]);

// Applies the option letters to the options, and A and N to the language, from left to right.
// Returns the refusal of a duplicate option or an invalid letter, for the driver to print in
// the language the scan had reached; nothing when all pass.
Refusal scan_options(FennawickOptions& options, Language& language, int argc, char* argv[]);

}  // namespace toolset::fennawick
