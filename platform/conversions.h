// The conversions of the programs' message texts, read in one place for both who read them: the
// build, which holds each text's conversions to the types of the arguments its table declares
// (common/message.h), and the console, which formats them (console_print). Whatever builds
// prints as it was read.
//
// A conversion is "%", then "0" for zeros in front (else blanks), a width, ".<n>" for at most n
// characters of a text, "l" or "ll", and its letter:
//   %s a text (const char*), %c a character (char), %d an int, %ld a long, %u an unsigned,
//   %llu an unsigned long long, %x %X an unsigned in hexadecimal, %lx %lX a long in
//   hexadecimal; "%%" is a percent sign. Numbers are 32 bits wide, as on the platform these
//   formats come from (%X of a long -1 is FFFFFFFF), but for %llu, 64 bits.
// Anything else is no conversion of ours.
#pragma once

#include <cstddef>

namespace toolset::platform {

// The argument a conversion takes.
enum class ArgumentKind { NONE, TEXT, CHARACTER, INT, LONG, UNSIGNED, UNSIGNED_LONG_LONG };

struct Conversion {
  std::size_t length;  // the characters after the "%", up to and with the letter
  char letter;         // 's', 'c', 'd', 'u', 'x', 'X' or '%'; 0 when it is no conversion of ours
  bool zeros;          // zeros in front up to the width, else blanks
  unsigned width;      // the least number of characters written
  int precision;       // %.<n>s: at most n characters of the text; -1 for none
  ArgumentKind takes;  // NONE for "%%" and for what is no conversion of ours
};

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The argument a letter takes after as many "l" as given, or NONE.
constexpr ArgumentKind kind_taken(char letter, int longs, bool precision) {
  if (precision && letter != 's') return ArgumentKind::NONE;
  switch (letter) {
    case 's': return longs == 0 ? ArgumentKind::TEXT : ArgumentKind::NONE;
    case 'c': return longs == 0 ? ArgumentKind::CHARACTER : ArgumentKind::NONE;
    case 'd': return longs == 0 ? ArgumentKind::INT : longs == 1 ? ArgumentKind::LONG : ArgumentKind::NONE;
    case 'u':
      return longs == 0 ? ArgumentKind::UNSIGNED : longs == 2 ? ArgumentKind::UNSIGNED_LONG_LONG : ArgumentKind::NONE;
    case 'x':
    case 'X': return longs == 0 ? ArgumentKind::UNSIGNED : longs == 1 ? ArgumentKind::LONG : ArgumentKind::NONE;
    default: return ArgumentKind::NONE;
  }
}

// Reads the conversion whose text begins just after its "%".
constexpr Conversion read_conversion(const char* format) {
  Conversion conversion{0, 0, false, 0, -1, ArgumentKind::NONE};
  std::size_t at = 0;
  if (format[at] == '%') return {1, '%', false, 0, -1, ArgumentKind::NONE};
  conversion.zeros = format[at] == '0';
  while (format[at] == '0') ++at;
  while (is_digit(format[at])) conversion.width = conversion.width * 10 + static_cast<unsigned>(format[at++] - '0');
  if (format[at] == '.') {
    conversion.precision = 0;
    for (++at; is_digit(format[at]); ++at) conversion.precision = conversion.precision * 10 + (format[at] - '0');
  }
  int longs = 0;
  while (format[at] == 'l') ++longs, ++at;
  char letter = format[at];
  conversion.takes = kind_taken(letter, longs, conversion.precision >= 0);
  if (conversion.takes == ArgumentKind::NONE) return conversion;  // no conversion of ours: length 0
  conversion.letter = letter;
  conversion.length = at + 1;
  return conversion;
}

}  // namespace toolset::platform
