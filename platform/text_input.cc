#include "text_input.h"

#include <cstring>

#include "system_io.h"

int text_input_open(TextInput* input, const char* path) {
  input->handle = system_open_for_reading(path);
  input->start = 0;
  input->end = 0;
  input->exhausted = false;
  input->failed = false;
  return input->handle < 0 ? -1 : 0;
}

void text_input_close(TextInput* input) { system_close(input->handle); }

// Applies the text rule to freshly read bytes: cuts them at the first 1AH and squeezes out
// every carriage return. Returns the number of bytes kept.
static std::size_t keep_text(TextInput* input, char* bytes, std::size_t length) {
  if (char* end_mark = static_cast<char*>(std::memchr(bytes, 0x1A, length))) {
    length = static_cast<std::size_t>(end_mark - bytes);
    input->exhausted = true;
  }
  const char* end = bytes + length;
  char* kept = static_cast<char*>(std::memchr(bytes, '\r', length));
  if (kept == nullptr) return length;
  for (const char* next = kept + 1; next < end;) {
    const char* carriage_return = static_cast<const char*>(std::memchr(next, '\r', static_cast<std::size_t>(end - next)));
    const char* stop = carriage_return ? carriage_return : end;
    std::size_t run = static_cast<std::size_t>(stop - next);
    std::memmove(kept, next, run);
    kept += run;
    next = stop + 1;
  }
  return static_cast<std::size_t>(kept - bytes);
}

// Moves the unread text to the front and reads more behind it.
static void refill(TextInput* input) {
  std::size_t unread = input->end - input->start;
  std::memmove(input->buffer, input->buffer + input->start, unread);
  input->start = 0;
  input->end = unread;
  long count = system_read(input->handle, input->buffer + unread, sizeof input->buffer - unread);
  if (count <= 0) {
    input->exhausted = true;
    input->failed = count < 0;
    return;
  }
  input->end += keep_text(input, input->buffer + unread, static_cast<std::size_t>(count));
}

std::string_view text_input_read(TextInput* input) {
  for (;;) {
    std::size_t unread = input->end - input->start;
    std::size_t window = unread < TEXT_PIECE_MAX ? unread : TEXT_PIECE_MAX;
    const char* piece = input->buffer + input->start;
    const char* line_feed = static_cast<const char*>(std::memchr(piece, '\n', window));
    std::size_t length = line_feed ? static_cast<std::size_t>(line_feed - piece) + 1 : window;
    if (line_feed || unread >= TEXT_PIECE_MAX || input->exhausted) {
      input->start += length;
      return std::string_view(piece, length);
    }
    refill(input);
  }
}
