// The conditional-block processor: decides, piece by piece, what becomes of each line of the
// source, following the nesting of IF ... ENDIF blocks. It writes nothing: the driver does.
#pragma once

#include <cstdint>
#include <string_view>

namespace toolset::sorn {

// One open IF block.
struct BlockEntry {
  bool active;  // its lines are written as they are, not commented out
};

constexpr int BLOCK_STACK_SIZE = 100;

// The open blocks of one run, from the first line to the end of the source.
struct BlockState {
  BlockEntry block_stack[BLOCK_STACK_SIZE];  // outermost first; the innermost is block_depth - 1
  int block_depth;
  // Blocks opened while block_stack was full: how many are open, and how many of those, from
  // the outermost on, are active. A block can be active only inside active blocks, so the two
  // counts describe them exactly.
  std::uint64_t excess_depth;
  std::uint64_t excess_active;
};

// What becomes of a line.
enum class Fate { WRITTEN, COMMENTED, LEFT_OUT };

enum class Warning { NONE, END_IN_BLOCK, STRAY_ENDIF, IF_WITHOUT_ARGUMENT, IF_NOT_WITHOUT_ARGUMENT, NESTED_TOO_DEEP };

struct Decision {
  Fate fate;
  // In the order they are given, NONE where there is none. Only an IF line gets two: the one
  // about its argument, then the one about a stack already full.
  Warning warnings[2];
  bool warnings_follow_line;  // given after the line is written; otherwise before it
};

// Empties the stack before the first line.
void reset_blocks(BlockState& state);

// Decides what becomes of one piece of the source (a line, for the processor) and which warning
// it calls for, and opens or closes the block it begins or ends.
Decision decide_piece(BlockState& state, std::string_view piece, bool basic_target);

}  // namespace toolset::sorn
