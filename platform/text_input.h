// Reading a file as text, line by line, the way the programs' platform reads text: every
// carriage return is dropped wherever it stands, a byte 1AH ends the input as if the file
// ended there, and one read delivers at most 999 characters, stopping after a line feed,
// which it keeps. The rest of a longer line comes with the next read.
#pragma once

#include <cstddef>
#include <string_view>

// Most characters one read delivers (a read of size 1000, counting the terminator).
constexpr std::size_t TEXT_PIECE_MAX = 999;

constexpr std::size_t TEXT_INPUT_BUFFER_SIZE = 1 << 17;

struct TextInput {
  int handle;
  std::size_t start;     // first unread byte of `buffer`
  std::size_t end;       // one past the last byte read into `buffer`
  bool exhausted;        // nothing more will be read: end of file, 1AH or a failed read
  bool failed;           // a read failed before the end of the file
  char buffer[TEXT_INPUT_BUFFER_SIZE];
};

// Opens the file for reading as text: 0, or -1 when it cannot be opened (a directory cannot).
int text_input_open(TextInput* input, const char* path);

// The next piece of text, valid until the next call; empty at the end of the input and after
// a failed read. A piece may hold any byte but CR and 1AH, NUL included.
std::string_view text_input_read(TextInput* input);

void text_input_close(TextInput* input);
