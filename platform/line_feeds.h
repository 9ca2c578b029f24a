// Finding line feeds eight bytes at a time: text is read as 64-bit words whose lowest byte is
// its first character, whatever the byte order of the machine, and the line feeds in a word
// are marked all at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads eight bytes of text as a word.
inline std::uint64_t load_word(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

// Writes the eight bytes of a word as text.
inline void store_word(char* out, std::uint64_t word) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  std::memcpy(out, &word, sizeof word);
}

// The word with the top bit set in each byte that is a line feed, and no other bit set.
inline std::uint64_t line_feed_marks(std::uint64_t word) {
  constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7F;
  std::uint64_t zero_where_line_feed = word ^ 0x0A0A0A0A0A0A0A0A;
  return ~(((zero_where_line_feed & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | zero_where_line_feed | LOW_SEVEN_BITS);
}

// The place in its word of the first marked byte; marks is not 0.
inline std::size_t first_mark(std::uint64_t marks) { return static_cast<std::size_t>(__builtin_ctzll(marks)) / 8; }
