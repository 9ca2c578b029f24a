#include "console.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "line_feeds.h"
#include "system_io.h"

// On x86 processors that have SSSE3, text is translated a block at a time.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define TRANSLATES_BLOCKS 1
#include <tmmintrin.h>
#endif

namespace {

// Reads the last length % 8 bytes of the text as a word, the bytes missing from eight 0. Where
// the text is long enough, the eight bytes that end it are read and the first ones shifted out.
std::uint64_t load_last_bytes(const char* text, std::size_t length) {
  if (length >= 8) return load_word(text + length - 8) >> (64 - 8 * (length % 8));
  std::uint64_t word = 0;
  for (std::size_t i = length; i > 0; --i) word = word << 8 | static_cast<unsigned char>(text[i - 1]);
  return word;
}

// Copies one word of text (width bytes of it) to out, every line feed as CR LF; returns the end
// of what was written. The word is stored whole, then for every line feed in it the rest of the
// word is stored again one place further on, behind a CR. Up to 24 bytes past out are written.
char* copy_word_translating_line_feeds(char* out, std::uint64_t word, std::size_t width) {
  store_word(out, word);
  std::size_t moved = 0;  // CRs put in so far, each moving the rest of the word up by one
  for (std::uint64_t marks = line_feed_marks(word); marks != 0; marks &= marks - 1) {
    std::size_t line_feed = first_mark(marks);
    out[line_feed + moved] = '\r';
    store_word(out + line_feed + moved + 1, word >> (8 * line_feed));
    ++moved;
  }
  return out + width + moved;
}

#ifdef TRANSLATES_BLOCKS
// With SSSE3, eight bytes of text go out with their line feeds as CR LF in one shuffle. For each
// pattern of line feeds in the eight bytes, the table says where each byte written comes from
// (a byte of the text, or the CR kept in byte CR_LANE of the shuffled register) and how many
// bytes that makes.
constexpr unsigned char CR_LANE = 8;
constexpr unsigned char NOTHING = 0x80;  // a shuffle writes 0 for it

struct LineFeedExpansion {
  alignas(16) unsigned char source[256][16];
  unsigned char length[256];
};

constexpr LineFeedExpansion make_line_feed_expansion() {
  LineFeedExpansion table{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    unsigned char written = 0;
    for (unsigned char place = 0; place < 8; ++place) {
      if (pattern >> place & 1) table.source[pattern][written++] = CR_LANE;
      table.source[pattern][written++] = place;
    }
    table.length[pattern] = written;
    while (written < 16) table.source[pattern][written++] = NOTHING;
  }
  return table;
}

constexpr LineFeedExpansion LINE_FEED_EXPANSION = make_line_feed_expansion();

// Copies whole blocks of text to out, every line feed as CR LF; returns the end of what was
// written. Writes up to eight bytes past it.
[[gnu::target("ssse3")]] char* copy_blocks_translating_line_feeds(char* out, const char* text, std::size_t blocks) {
  const __m128i carriage_return = _mm_slli_si128(_mm_cvtsi32_si128('\r'), CR_LANE);
  for (; blocks > 0; --blocks, text += LINE_FEED_BLOCK) {
    LineFeedMarks marks = block_line_feeds(text);
    for (std::size_t half = 0; half < LINE_FEED_BLOCK; half += 8, marks >>= 8) {
      unsigned pattern = marks & 0xFF;
      __m128i bytes = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + half)), carriage_return);
      __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(LINE_FEED_EXPANSION.source[pattern]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, order));
      out += LINE_FEED_EXPANSION.length[pattern];
    }
  }
  return out;
}

// Asked of the processor once, before the first text is written.
bool processor_has_ssse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}
const bool BLOCKS_TRANSLATED = processor_has_ssse3();
#endif

// What copy_translating_line_feeds may write past the end of its output.
constexpr std::size_t TRANSLATION_SLACK = 32;

// Copies the text to out, every line feed as CR LF, a block at a time where the processor can,
// then a word at a time; returns the end of what was written. out must have room for twice
// the length and TRANSLATION_SLACK bytes more, which it may overwrite.
char* copy_translating_line_feeds(char* out, const char* text, std::size_t length) {
  std::size_t done = 0;
#ifdef TRANSLATES_BLOCKS
  if (BLOCKS_TRANSLATED) {
    std::size_t blocks = length / LINE_FEED_BLOCK;
    out = copy_blocks_translating_line_feeds(out, text, blocks);
    done = blocks * LINE_FEED_BLOCK;
  }
#endif
  std::size_t whole_words = done + (length - done) / 8 * 8;
  for (; done < whole_words; done += 8) {
    out = copy_word_translating_line_feeds(out, load_word(text + done), 8);
  }
  std::size_t rest = length - whole_words;
  return rest > 0 ? copy_word_translating_line_feeds(out, load_last_bytes(text, length), rest) : out;
}

// Large enough that a big redirected output goes out in few system calls.
constexpr std::size_t OUTPUT_BUFFER_SIZE = 1 << 17;
constexpr std::size_t ERROR_BUFFER_SIZE = 512;
// The most bytes of a character that a terminal write can leave for the next one.
constexpr std::size_t LONGEST_CUT_CHARACTER = 3;

struct StreamBuffer {
  int handle;
  char* bytes;
  std::size_t capacity;
  std::size_t used;
  bool always_immediate;  // written at the end of every console call, terminal or not
  bool kind_known;        // whether `terminal` has been decided yet
  bool terminal;          // a terminal: written at the end of every console call
  TextSource source;      // where the bytes held come from
  bool failed;            // a write to this stream has failed
};

char output_bytes[OUTPUT_BUFFER_SIZE + TRANSLATION_SLACK];
char error_bytes[ERROR_BUFFER_SIZE + TRANSLATION_SLACK];
StreamBuffer output_stream = {
    STANDARD_OUTPUT_HANDLE, output_bytes, OUTPUT_BUFFER_SIZE, 0, false, false, false, OWN_TEXT, false};
StreamBuffer error_stream = {
    STANDARD_ERROR_HANDLE, error_bytes, ERROR_BUFFER_SIZE, 0, true, false, false, OWN_TEXT, false};

// Whether the user's terminals show UTF-8, asked of the system once.
bool terminals_checked = false;
bool terminals_show_utf8 = false;

bool output_sent_to_error = false;  // see console_send_output_to_error
bool error_text_dropped = false;    // see console_drop_error_text

StreamBuffer& buffer_of(ConsoleStream stream) {
  StreamBuffer& buffer = stream == STANDARD_OUTPUT && !output_sent_to_error ? output_stream : error_stream;
  if (!buffer.kind_known) {
    buffer.terminal = system_is_terminal(buffer.handle);
    buffer.kind_known = true;
  }
  return buffer;
}

// Hands the bytes held to the system. A terminal write may leave the start of a character
// that the buffer's end cut off; it stays for the rest of its bytes.
void flush(StreamBuffer& buffer) {
  if (buffer.failed) buffer.used = 0;
  if (buffer.used == 0) return;
  long written;
  if (buffer.terminal) {
    written = system_write_terminal(buffer.handle, buffer.bytes, buffer.used, buffer.source);
  } else {
    written = system_write_all(buffer.handle, buffer.bytes, buffer.used) == 0 ? static_cast<long>(buffer.used) : -1;
  }
  if (written < 0) {
    buffer.failed = true;
    buffer.used = 0;
    return;
  }
  buffer.used -= static_cast<std::size_t>(written);
  std::memmove(buffer.bytes, buffer.bytes + written, buffer.used);
}

// Flushes at the end of a text, where a character left cut off can never be completed.
void flush_text(StreamBuffer& buffer) {
  flush(buffer);
  buffer.used = 0;
}

void append_text(StreamBuffer& buffer, const char* text, std::size_t length, TextSource source) {
  if (error_text_dropped && &buffer == &error_stream) return;
  // A terminal that converts text takes one kind at a time.
  if (buffer.terminal && buffer.source != source) flush_text(buffer);
  buffer.source = source;
  // A chunk grows at most twofold, and the flush before it may leave a cut character behind.
  const std::size_t chunk_max = (buffer.capacity - LONGEST_CUT_CHARACTER) / 2;
  while (length > 0) {
    std::size_t chunk = length < chunk_max ? length : chunk_max;
    if (buffer.capacity - buffer.used < 2 * chunk) flush(buffer);
    char* end = copy_translating_line_feeds(buffer.bytes + buffer.used, text, chunk);
    buffer.used = static_cast<std::size_t>(end - buffer.bytes);
    text += chunk;
    length -= chunk;
  }
}

void end_of_call(StreamBuffer& buffer) {
  if (buffer.always_immediate || buffer.terminal) flush_text(buffer);
}

void append_unsigned(StreamBuffer& buffer, std::uint64_t value, unsigned base, const char* digits) {
  char text[24];
  std::size_t start = sizeof text;
  do {
    text[--start] = digits[value % base];
    value /= base;
  } while (value != 0);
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

// Formats one conversion, format pointing just past its "%"; returns the rest of the format.
const char* append_conversion(StreamBuffer& buffer, const char* format, va_list& arguments) {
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
    case 'x': append_unsigned(buffer, integer(), 16, "0123456789abcdef"); break;
    case 'X': append_unsigned(buffer, integer(), 16, "0123456789ABCDEF"); break;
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

static void write_text(ConsoleStream stream, std::string_view text, TextSource source) {
  StreamBuffer& buffer = buffer_of(stream);
  append_text(buffer, text.data(), text.size(), source);
  end_of_call(buffer);
}

void console_write(ConsoleStream stream, std::string_view text) { write_text(stream, text, OWN_TEXT); }

void console_write_outside(ConsoleStream stream, std::string_view text) { write_text(stream, text, OUTSIDE_TEXT); }

void console_print_list(ConsoleStream stream, const char* format, va_list arguments) {
  StreamBuffer& buffer = buffer_of(stream);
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
  end_of_call(buffer);
}

void console_print(ConsoleStream stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  console_print_list(stream, format, arguments);
  va_end(arguments);
}

void console_send_output_to_error() {
  flush_text(output_stream);
  output_sent_to_error = true;
}

void console_drop_error_text() { error_text_dropped = true; }

int console_finish() {
  flush_text(output_stream);
  flush_text(error_stream);
  int result = output_stream.failed ? -1 : 0;
  output_stream.failed = error_stream.failed = false;
  output_sent_to_error = false;
  error_text_dropped = false;
  return result;
}
