// The command line of fennawick: [options] readfile [writefile]. An argument that begins with
// "-" holds option letters; every other argument is a file name, unless it is the value of
// a value letter that ends the argument before it.
#pragma once

#include <cstdint>

// A hexadecimal option (-o, -s, -r, -j): whether it was given and its value as read.
struct HexOption {
  bool given;
  std::int32_t value;
};

extern HexOption org_option;            // -o: load address
extern HexOption size_option;           // -s: load size written into the header
extern HexOption run_option;            // -r: run address
extern HexOption jump_option;           // -j: target of a JP over the first bytes
extern bool bds_c_jump_requested;       // -b: the jump into the BDS C start-up
extern const char* extension_text;      // -k: the text as given; nullptr when -k was not given
extern const char* input_name;          // first file name; nullptr when there is none
extern const char* given_output_name;   // second file name; nullptr when there is none

// Puts every option back to "not given" and forgets the file names.
void reset_options(void);

// The positional pass: takes the file names, changing nothing else. Returns 0, or -1 when a
// third file name is met.
int take_file_names(int argc, char* argv[]);

// Applies the option letters from left to right. Returns 0, or -1 after writing the message
// for a duplicate option or an invalid letter.
int scan_options(int argc, char* argv[]);
