#include "console.h"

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

// The digits of the value, with zeros in front up to the width (at most 20 digits).
void append_unsigned(StreamBuffer& buffer, std::uint64_t value, unsigned base, const char* digits, long width = 0) {
  char text[24];
  std::size_t start = sizeof text;
  do {
    text[--start] = digits[value % base];
    value /= base;
  } while (value != 0);
  while (sizeof text - start < static_cast<std::size_t>(width) && start > 4) text[--start] = '0';
  append_text(buffer, text + start, sizeof text - start, OWN_TEXT);
}

void append_signed(StreamBuffer& buffer, std::int32_t value) {
  if (value < 0) append_text(buffer, "-", 1, OWN_TEXT);
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  append_unsigned(buffer, magnitude, 10, "0123456789");
}

// Reads an optional ".<digits>" precision; -1 when there is none.
long read_precision(const char*& format) {
  if (*format != '.') return -1;
  long precision = 0;
  for (++format; *format >= '0' && *format <= '9'; ++format) precision = precision * 10 + (*format - '0');
  return precision;
}

void append_string(StreamBuffer& buffer, const char* text, long precision) {
  std::size_t length = 0;
  while (text[length] != '\0' && (precision < 0 || length < static_cast<std::size_t>(precision))) ++length;
  append_text(buffer, text, length, OUTSIDE_TEXT);
}

// Reads an optional "0<digits>" width, zeros in front of a number; 0 when there is none.
long read_zero_width(const char*& format) {
  if (*format != '0') return 0;
  long width = 0;
  for (++format; *format >= '0' && *format <= '9'; ++format) width = width * 10 + (*format - '0');
  return width;
}

// Formats one conversion, format pointing just past its "%"; returns the rest of the format.
const char* append_conversion(StreamBuffer& buffer, const char* format, va_list& arguments) {
  long width = read_zero_width(format);
  long precision = read_precision(format);
  bool is_long = *format == 'l';
  if (is_long) ++format;
  if (is_long && format[0] == 'l' && format[1] == 'u') {
    append_unsigned(buffer, va_arg(arguments, unsigned long long), 10, "0123456789");
    return format + 2;
  }
  // Integers are taken at 32 bits, as "long" was where these formats come from.
  auto integer = [&]() -> std::uint32_t {
    return is_long ? static_cast<std::uint32_t>(va_arg(arguments, long))
                   : static_cast<std::uint32_t>(va_arg(arguments, int));
  };
  switch (*format) {
    case 's': append_string(buffer, va_arg(arguments, const char*), precision); break;
    case 'c': {
      char character = static_cast<char>(va_arg(arguments, int));
      append_text(buffer, &character, 1, OUTSIDE_TEXT);
      break;
    }
    case 'd': append_signed(buffer, static_cast<std::int32_t>(integer())); break;
    case 'u': append_unsigned(buffer, integer(), 10, "0123456789", width); break;
    case 'x': append_unsigned(buffer, integer(), 16, "0123456789abcdef", width); break;
    case 'X': append_unsigned(buffer, integer(), 16, "0123456789ABCDEF", width); break;
    case '%': append_text(buffer, "%", 1, OWN_TEXT); break;
    default: return format;  // not a conversion of ours: the rest is written as it stands
  }
  return format + 1;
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
