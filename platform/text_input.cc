#include "text_input.h"

#include <cstring>

#include "system_io.h"

namespace toolset::platform {

int text_input_open(TextInput& input, const char* path) {
  input.handle = system_open_for_reading(path);
  input.start = 0;
  input.end = 0;
  input.exhausted = false;
  input.failed = false;
  return input.handle < 0 ? -1 : 0;
}

void text_input_close(TextInput& input) { system_close(input.handle); }

namespace {

// Applies the text rule to freshly read bytes: cuts them at the first 1AH and squeezes out
// every carriage return. Returns the number of bytes kept.
std::size_t keep_text(TextInput& input, char* bytes, std::size_t length) {
  if (char* end_mark = static_cast<char*>(std::memchr(bytes, 0x1A, length))) {
    length = static_cast<std::size_t>(end_mark - bytes);
    input.exhausted = true;
  }
  const char* end = bytes + length;
  char* kept = static_cast<char*>(std::memchr(bytes, '\r', length));
  if (kept == nullptr) return length;
  for (const char* next = kept + 1; next < end;) {
    const char* carriage_return =
        static_cast<const char*>(std::memchr(next, '\r', static_cast<std::size_t>(end - next)));
    const char* stop = carriage_return ? carriage_return : end;
    std::size_t run = static_cast<std::size_t>(stop - next);
    std::memmove(kept, next, run);
    kept += run;
    next = stop + 1;
  }
  return static_cast<std::size_t>(kept - bytes);
}

// Moves the unread text to the front and reads more behind it.
void refill(TextInput& input) {
  std::size_t unread = input.end - input.start;
  std::memmove(input.buffer, input.buffer + input.start, unread);
  input.start = 0;
  input.end = unread;
  long count = system_read(input.handle, input.buffer + unread, sizeof input.buffer - unread);
  if (count <= 0) {
    input.exhausted = true;
    input.failed = count < 0;
    return;
  }
  input.end += keep_text(input, input.buffer + unread, static_cast<std::size_t>(count));
}

}  // namespace

std::size_t text_piece_length(std::string_view text) {
  std::size_t window = text.size() < TEXT_PIECE_MAX ? text.size() : TEXT_PIECE_MAX;
  const char* line_feed = static_cast<const char*>(std::memchr(text.data(), '\n', window));
  return line_feed ? static_cast<std::size_t>(line_feed - text.data()) + 1 : window;
}

std::string_view text_input_read(TextInput& input) {
  for (;;) {
    std::string_view unread(input.buffer + input.start, input.end - input.start);
    std::size_t length = text_piece_length(unread);
    // The piece is whole when it ends in a line feed or is as long as pieces get, or when
    // nothing more will come.
    if ((length > 0 && unread[length - 1] == '\n') || length == TEXT_PIECE_MAX || input.exhausted) {
      input.start += length;
      return std::string_view(unread.data(), length);
    }
    refill(input);
  }
}

namespace {

// How much of the unread text is whole pieces. Every line feed ends a piece, and after the last
// one pieces end every TEXT_PIECE_MAX characters; once nothing more will come, the rest is the
// last piece.
std::size_t whole_pieces_length(const TextInput& input) {
  std::size_t unread = input.end - input.start;
  if (input.exhausted) return unread;
  std::size_t last_line_feed = std::string_view(input.buffer + input.start, unread).rfind('\n');
  std::size_t line_start = last_line_feed == std::string_view::npos ? 0 : last_line_feed + 1;
  return line_start + (unread - line_start) / TEXT_PIECE_MAX * TEXT_PIECE_MAX;
}

}  // namespace

std::string_view text_input_read_pieces(TextInput& input) {
  std::size_t length;
  while ((length = whole_pieces_length(input)) == 0 && !input.exhausted) refill(input);
  std::string_view pieces(input.buffer + input.start, length);
  input.start += length;
  return pieces;
}

}  // namespace toolset::platform
