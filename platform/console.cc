#include "console.h"

#include "conversions.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "line_feeds.h"
#include "system_io.h"

namespace toolset::platform {

namespace {

// Below this, text is not cut to fit the room left in a buffer: the buffer is written first.
constexpr std::size_t SMALLEST_STEP = 64;
// Stretches of text of one source (TextStretch) that a terminal's buffer keeps apart.
constexpr std::size_t MOST_STRETCHES = 16;

struct StreamBuffer {
  int handle;
  char* bytes;
  std::size_t capacity;
  std::size_t used;
  bool lines_wherever;  // written a line at a time whatever it leads to: standard error
  bool kind_known;      // whether `terminal` and `whole_lines` have been decided yet
  bool terminal;
  // Written at each line end, and before text goes to the other stream; otherwise when full.
  bool whole_lines;
  TextStretch stretches[MOST_STRETCHES];  // on a terminal: where the bytes held come from
  std::size_t stretch_count;
  bool failed;  // a write to this stream has failed
};

// The two streams, the process's own as its standard handles are: every part of the program
// writes through them, from the first text to console_finish.
char output_bytes[CONSOLE_OUTPUT_BUFFER_SIZE];
char error_bytes[CONSOLE_ERROR_BUFFER_SIZE];
StreamBuffer output_stream = {
    STANDARD_OUTPUT_HANDLE, output_bytes, CONSOLE_OUTPUT_BUFFER_SIZE, 0, false, false, false, false, {}, 0, false};
StreamBuffer error_stream = {
    STANDARD_ERROR_HANDLE, error_bytes, CONSOLE_ERROR_BUFFER_SIZE, 0, true, false, false, false, {}, 0, false};

// Whether the user's terminals show UTF-8, asked of the system once.
bool terminals_checked = false;
bool terminals_show_utf8 = false;

// Set once the output file turns out to be a standard stream's, for the rest of the run.
bool output_sent_to_error = false;  // see console_send_output_to_error
bool error_text_dropped = false;    // see console_drop_error_text

StreamBuffer& buffer_of(ConsoleStream stream) {
  StreamBuffer& buffer = stream == STANDARD_OUTPUT && !output_sent_to_error ? output_stream : error_stream;
  if (!buffer.kind_known) {
    buffer.terminal = system_is_terminal(buffer.handle);
    buffer.whole_lines = buffer.terminal || buffer.lines_wherever;
    buffer.kind_known = true;
  }
  return buffer;
}

void discard_held(StreamBuffer& buffer) {
  buffer.used = 0;
  buffer.stretch_count = 0;
}

// Hands the first `length` bytes held to the system and keeps the rest. A terminal write may
// leave the start of a character that `length` cut off; it stays for the rest of its bytes.
void write_held(StreamBuffer& buffer, std::size_t length) {
  if (buffer.failed) discard_held(buffer);
  if (buffer.used == 0 || length == 0) return;
  long written;
  if (buffer.terminal) {
    written = system_write_terminal(buffer.handle, buffer.bytes, length, buffer.stretches);
  } else {
    written = system_write_all(buffer.handle, buffer.bytes, length) == 0 ? static_cast<long>(length) : -1;
  }
  if (written < 0) {
    buffer.failed = true;
    discard_held(buffer);
    return;
  }
  const std::size_t done = static_cast<std::size_t>(written);
  buffer.used -= done;
  std::memmove(buffer.bytes, buffer.bytes + done, buffer.used);
  std::size_t ended = 0;  // stretches written to their end
  while (ended < buffer.stretch_count && buffer.stretches[ended].end <= done) ++ended;
  buffer.stretch_count -= ended;
  for (std::size_t stretch = 0; stretch < buffer.stretch_count; ++stretch) {
    buffer.stretches[stretch] = {
        buffer.stretches[stretch + ended].end - done, buffer.stretches[stretch + ended].source};
  }
}

// Where the whole lines held end: just past the last line feed, or 0.
std::size_t end_of_whole_lines(const StreamBuffer& buffer) {
  std::size_t line_feed = std::string_view(buffer.bytes, buffer.used).rfind('\n');
  return line_feed == std::string_view::npos ? 0 : line_feed + 1;
}

// Writes what is held at the end of a text, where a character left cut off can never be
// completed.
void write_all_held(StreamBuffer& buffer) {
  write_held(buffer, buffer.used);
  discard_held(buffer);
}

// Makes room in a full buffer: the whole lines held go, or, when they are none (a line longer
// than the buffer), everything held.
void make_room(StreamBuffer& buffer) {
  std::size_t lines = buffer.whole_lines ? end_of_whole_lines(buffer) : 0;
  write_held(buffer, lines > 0 ? lines : buffer.used);
}

// Notes that text from the source follows what a terminal's buffer holds; false when one more
// stretch cannot be noted.
bool note_source(StreamBuffer& buffer, TextSource source) {
  if (!buffer.terminal || (buffer.stretch_count > 0 && buffer.stretches[buffer.stretch_count - 1].source == source))
    return true;
  if (buffer.stretch_count == MOST_STRETCHES) return false;
  buffer.stretches[buffer.stretch_count++] = {buffer.used, source};
  return true;
}

void append_text(StreamBuffer& buffer, const char* text, std::size_t length, TextSource source) {
  if (error_text_dropped && &buffer == &error_stream) return;
  while (length > 0) {
    std::size_t room = (buffer.capacity - buffer.used) / 2;  // text sure to fit: a byte becomes at most two
    std::size_t step = length < room ? length : room;
    if ((step < length && step < SMALLEST_STEP) || !note_source(buffer, source)) {
      make_room(buffer);
      continue;
    }
    buffer.used = static_cast<std::size_t>(translate_line_feeds(buffer.bytes + buffer.used, text, step) - buffer.bytes);
    if (buffer.terminal) buffer.stretches[buffer.stretch_count - 1].end = buffer.used;
    text += step;
    length -= step;
  }
}

// The buffer that text for the stream goes to. A line begun on the other stream is written
// first, as it would have been had it ended.
StreamBuffer& start_text(ConsoleStream stream) {
  StreamBuffer& buffer = buffer_of(stream);
  StreamBuffer& other = &buffer == &output_stream ? error_stream : output_stream;
  if (other.whole_lines) write_all_held(other);
  return buffer;
}

// Writes the lines that the text ended.
void end_text(StreamBuffer& buffer) {
  if (buffer.whole_lines) write_held(buffer, end_of_whole_lines(buffer));
}

// Writes the characters with blanks, or zeros, in front up to the width. A sign goes before
// the zeros.
void append_padded(
    StreamBuffer& buffer, const char* text, std::size_t length, const Conversion& conversion, TextSource source) {
  std::size_t sign = conversion.zeros && length > 0 && text[0] == '-' ? 1 : 0;
  append_text(buffer, text, sign, source);
  for (std::size_t written = length; written < conversion.width; ++written) {
    append_text(buffer, conversion.zeros ? "0" : " ", 1, OWN_TEXT);
  }
  append_text(buffer, text + sign, length - sign, source);
}

// The digits of the value, a minus sign in front when it is negative, into the end of text;
// returns where they begin.
std::size_t number_text(char (&text)[24], std::uint64_t magnitude, bool negative, unsigned base, bool capitals) {
  const char* digits = capitals ? "0123456789ABCDEF" : "0123456789abcdef";
  std::size_t start = sizeof text;
  do {
    text[--start] = digits[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  if (negative) text[--start] = '-';
  return start;
}

void append_number(StreamBuffer& buffer, const Conversion& conversion, std::uint64_t magnitude, bool negative) {
  char text[24];
  unsigned base = conversion.letter == 'x' || conversion.letter == 'X' ? 16 : 10;
  std::size_t start = number_text(text, magnitude, negative, base, conversion.letter == 'X');
  append_padded(buffer, text + start, sizeof text - start, conversion, OWN_TEXT);
}

// A 32-bit whole number, as the letter takes it: signed for %d and %ld.
void append_32_bits(StreamBuffer& buffer, const Conversion& conversion, std::uint32_t bits) {
  bool is_signed = conversion.letter == 'd' && (bits & 0x80000000u) != 0;
  append_number(buffer, conversion, is_signed ? 0u - bits : bits, is_signed);
}

void append_string(StreamBuffer& buffer, const Conversion& conversion, const char* text) {
  std::size_t length = 0;
  while (
      text[length] != '\0' && (conversion.precision < 0 || length < static_cast<std::size_t>(conversion.precision))) {
    ++length;
  }
  append_padded(buffer, text, length, conversion, OUTSIDE_TEXT);
}

// Formats one conversion (conversions.h), format pointing just past its "%"; returns the rest of
// the format. What is no conversion of ours is written as it stands.
const char* append_conversion(StreamBuffer& buffer, const char* format, va_list& arguments) {
  Conversion conversion = read_conversion(format);
  switch (conversion.takes) {
    case ArgumentKind::NONE:
      if (conversion.letter == '%') append_text(buffer, "%", 1, OWN_TEXT);
      break;
    case ArgumentKind::TEXT: append_string(buffer, conversion, va_arg(arguments, const char*)); break;
    case ArgumentKind::CHARACTER: {
      char character = static_cast<char>(va_arg(arguments, int));
      append_padded(buffer, &character, 1, conversion, OUTSIDE_TEXT);
      break;
    }
    case ArgumentKind::INT:
      append_32_bits(buffer, conversion, static_cast<std::uint32_t>(va_arg(arguments, int)));
      break;
    case ArgumentKind::UNSIGNED: append_32_bits(buffer, conversion, va_arg(arguments, unsigned)); break;
    case ArgumentKind::LONG:
      append_32_bits(buffer, conversion, static_cast<std::uint32_t>(va_arg(arguments, long)));
      break;
    case ArgumentKind::UNSIGNED_LONG_LONG:
      append_number(buffer, conversion, va_arg(arguments, unsigned long long), false);
      break;
  }
  return format + conversion.length;
}

}  // namespace

bool console_shows_utf8(ConsoleStream stream) {
  if (!buffer_of(stream).terminal) return false;
  if (!terminals_checked) {
    terminals_show_utf8 = system_terminal_shows_utf8();
    terminals_checked = true;
  }
  return terminals_show_utf8;
}

namespace {

void write_text(ConsoleStream stream, std::string_view text, TextSource source) {
  StreamBuffer& buffer = start_text(stream);
  append_text(buffer, text.data(), text.size(), source);
  end_text(buffer);
}

}  // namespace

void console_write(ConsoleStream stream, std::string_view text) { write_text(stream, text, OWN_TEXT); }

void console_write_outside(ConsoleStream stream, std::string_view text) { write_text(stream, text, OUTSIDE_TEXT); }

void console_print_list(ConsoleStream stream, const char* format, va_list arguments) {
  StreamBuffer& buffer = start_text(stream);
  va_list remaining;
  va_copy(remaining, arguments);
  while (*format != '\0') {
    const char* percent = std::strchr(format, '%');
    std::size_t literal = percent ? static_cast<std::size_t>(percent - format) : std::strlen(format);
    append_text(buffer, format, literal, OWN_TEXT);
    if (percent == nullptr) break;
    format = append_conversion(buffer, percent + 1, remaining);
  }
  va_end(remaining);
  end_text(buffer);
}

void console_print(ConsoleStream stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  console_print_list(stream, format, arguments);
  va_end(arguments);
}

namespace {

// Writes all that both streams hold. At most one holds part of a line (start_text); standard
// error goes first, its text having gone at once where standard output holds a block.
void write_everything_held() {
  write_all_held(error_stream);
  write_all_held(output_stream);
}

}  // namespace

void console_send_output_to_error() {
  write_everything_held();
  output_sent_to_error = true;
}

void console_drop_error_text() {
  write_everything_held();
  error_text_dropped = true;
}

int console_finish() {
  write_everything_held();
  int result = output_stream.failed ? -1 : 0;
  output_stream.failed = error_stream.failed = false;
  output_sent_to_error = false;
  error_text_dropped = false;
  return result;
}

}  // namespace toolset::platform
