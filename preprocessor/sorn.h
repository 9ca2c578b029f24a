// sorn: prepares an assembler source for one of two targets, CP/M or MSX-DOS (-cpm) or
// MSX-BASIC (-basic), writing the result to standard output.
#pragma once

#include <cstdint>
#include <string_view>

#include "blocks.h"
#include "text_input.h"

namespace toolset::sorn {

// Exit statuses. A warning leaves the status at STATUS_DONE.
constexpr int STATUS_DONE = 0;
constexpr int STATUS_FAILED = -1;  // the help screen, a source that cannot be opened or read, a lost output

// Everything one run works on. Large (the text input's buffer): the program's entry keeps one
// in static storage and hands it down.
struct SornRun {
  platform::TextInput source;  // the source being read
  BlockState blocks;           // the open IF blocks, from the first line of the source to its end
};

// Hands pieces of the source (whole lines, as text input delivers them) to the block processor
// and writes what it decides, with its warnings, counting lines on from line_number. Returns the
// number of the last line. The open blocks carry over from one call to the next.
std::uint64_t process_pieces(BlockState& blocks, std::string_view pieces, bool basic_target, std::uint64_t line_number);

// Runs the whole program on its command line; returns the exit status.
int run_sorn(SornRun& run, int argc, char* argv[]);

// Ends the run: hands the rest of the output to the system and turns a failed write into an
// error with status -1. Returns the final exit status.
int finish_sorn(int status);

}  // namespace toolset::sorn
