// Reading a file as text, line by line, the way the programs' platform reads text: every
// carriage return is dropped wherever it stands, a byte 1AH ends the input as if the file
// ended there, and one read delivers at most 999 characters, stopping after a line feed,
// which it keeps. The rest of a longer line comes with the next read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "line_feeds.h"

namespace toolset::platform {

// Most characters one read delivers (a read of size 1000, counting the terminator).
constexpr std::size_t TEXT_PIECE_MAX = 999;

// Large enough that a big source goes in few system calls, small enough to stay in the
// processor's cache while its pieces are handled. The fuzz build makes it small, so that
// inputs of a few KB already cross the ends of blocks.
#ifdef TOOLSET_TEXT_INPUT_BUFFER_SIZE
constexpr std::size_t TEXT_INPUT_BUFFER_SIZE = TOOLSET_TEXT_INPUT_BUFFER_SIZE;
#else
constexpr std::size_t TEXT_INPUT_BUFFER_SIZE = 1 << 17;
#endif
static_assert(TEXT_INPUT_BUFFER_SIZE >= 2 * TEXT_PIECE_MAX, "a piece must fit behind what is left unread");

struct TextInput {
  int handle;
  std::size_t start;  // first unread byte of `buffer`
  std::size_t end;    // one past the last byte read into `buffer`
  bool exhausted;     // nothing more will be read: end of file, 1AH or a failed read
  bool failed;        // a read failed before the end of the file
  char buffer[TEXT_INPUT_BUFFER_SIZE];
};

// Opens the file for reading as text: 0, or -1 when it cannot be opened (a directory cannot).
int text_input_open(TextInput& input, const char* path);

// The next piece of text, valid until the next call; empty at the end of the input and after
// a failed read. A piece may hold any byte but CR and 1AH, NUL included.
std::string_view text_input_read(TextInput& input);

// The next pieces of text, as many whole ones as the buffer holds (at least one), valid until
// the next call; empty at the end of the input and after a failed read. A PieceSplitter takes
// them apart.
std::string_view text_input_read_pieces(TextInput& input);

void text_input_close(TextInput& input);

// The length of the piece at the start of the text: up to and including its first line feed
// when one comes within TEXT_PIECE_MAX characters, else TEXT_PIECE_MAX characters, or the whole
// text when it is shorter and holds no line feed.
std::size_t text_piece_length(std::string_view text);

// Takes text made of whole pieces, such as text_input_read_pieces delivers, apart into its
// pieces, in order.
struct PieceSplitter {
  std::string_view text;
  std::size_t start;  // where the next piece begins
#ifdef LINE_FEEDS_FOUND_IN_BLOCKS
  std::size_t block;    // the next block to look at
  LineFeedMarks marks;  // the line feeds not yet used in the block before `block`
#endif
};

inline PieceSplitter split_pieces(std::string_view text) {
  PieceSplitter splitter{};
  splitter.text = text;
  return splitter;
}

// The text from the next piece to the end.
inline std::string_view unsplit_text(const PieceSplitter& splitter) {
  return std::string_view(splitter.text.data() + splitter.start, splitter.text.size() - splitter.start);
}

// The next piece; empty after the last one. Looks for each piece's line feed on its own.
inline std::string_view next_piece_plainly(PieceSplitter& splitter) {
  std::size_t start = splitter.start;
  std::size_t length = text_piece_length(unsplit_text(splitter));
  splitter.start = start + length;
  return std::string_view(splitter.text.data() + start, length);
}

#ifdef LINE_FEEDS_FOUND_IN_BLOCKS
// The same, looking for line feeds a block at a time, which suits short lines.
inline std::string_view next_piece_in_blocks(PieceSplitter& splitter) {
  std::size_t start = splitter.start;
  std::size_t end;
  for (;;) {
    if (splitter.marks != 0) {
      std::size_t line_end = splitter.block - LINE_FEED_BLOCK + line_feed_place(splitter.marks) + 1;
      if (line_end - start > TEXT_PIECE_MAX) {
        end = start + TEXT_PIECE_MAX;
      } else {
        end = line_end;
        splitter.marks &= splitter.marks - 1;
      }
      break;
    }
    if (splitter.text.size() - splitter.block < LINE_FEED_BLOCK) {  // the last few bytes are searched as they are
      end = start + text_piece_length(unsplit_text(splitter));
      break;
    }
    if (splitter.block - start >= TEXT_PIECE_MAX) {
      end = start + TEXT_PIECE_MAX;
      break;
    }
    splitter.marks = block_line_feeds(splitter.text.data() + splitter.block);
    splitter.block += LINE_FEED_BLOCK;
  }
  splitter.start = end;
  return std::string_view(splitter.text.data() + start, end - start);
}
#endif

// The next piece, a block at a time where the processor can.
inline std::string_view next_piece(PieceSplitter& splitter) {
#ifdef LINE_FEEDS_FOUND_IN_BLOCKS
  return next_piece_in_blocks(splitter);
#else
  return next_piece_plainly(splitter);
#endif
}

}  // namespace toolset::platform
