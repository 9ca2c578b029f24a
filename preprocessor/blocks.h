// The conditional-block processor: decides, line by line, whether a line of the source is
// written as it is or commented out, following the nesting of IF ... ENDIF blocks.
#pragma once

#include <cstdint>
#include <string_view>

// One open IF block.
struct BlockEntry {
  bool active;  // its lines are written as they are, not commented out
};

constexpr int BLOCK_STACK_SIZE = 100;

// The open blocks, outermost first; the innermost is block_stack[block_depth - 1].
extern BlockEntry block_stack[BLOCK_STACK_SIZE];
extern int block_depth;

// Blocks opened while block_stack was full: how many are open, and how many of those, from the
// outermost on, are active. A block can be active only inside active blocks, so the two counts
// describe them exactly.
extern int excess_depth;
extern int excess_active;

// Empties the stack before the first line.
void reset_blocks(void);

// Handles one piece of the source: writes it (or, for an ENDIF without an open block, leaves it
// out), writes the warnings it calls for and updates the open blocks.
void process_line(std::string_view line, bool basic_target, std::uint32_t line_number);
