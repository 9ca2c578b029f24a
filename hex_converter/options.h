// The command-line options of quilmore: [-s<hex>] [-e<hex>] [-k<extension>] [-o<writefile>]
// [-A|-N] before the input file, which is always the last argument.
#pragma once

#include <cstddef>
#include <cstdint>

extern std::int32_t start_address;  // -s, looked at only when start_given
extern bool start_given;            // -s was given, also without a value
extern std::int32_t end_address;    // -e, looked at only when end_given
extern bool end_given;              // -e was given, also without a value

// Output name of -o, later the name settled for the output: at most 1999 characters.
constexpr std::size_t OUTPUT_NAME_SIZE = 2000;
extern char output_name[OUTPUT_NAME_SIZE];

// Puts every option back to its start: nothing given, both texts empty.
void reset_options();

// Acts on the language letters: A selects romanized messages, N Japanese ones. Returns 0,
// or -1 (switch unchanged) for any other character.
int select_language(char letter);

// Scans the arguments between the program name and the last argument. Returns 0, or -1
// after writing the message of the first faulty option.
int scan_options(int argc, char* argv[]);
