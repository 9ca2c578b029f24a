// Finding and translating line feeds. Each operation has a plain form, which every build has,
// and, where the processor offers a faster way, a form that takes many bytes at once; the tests
// and the fuzzers hold the faster form to the plain one. Callers use the form that chooses.
// Each faster form is kept only as long as bench/line_feeds.sh shows that it pays. Without a
// form's macro below, the build takes the plain form.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace toolset::platform {

// Copies the text to out, every line feed as CR LF; returns the end of what was written. out
// has room for twice the length, which bytes past the end returned may fill, and nothing past
// it is written. Takes blocks of 16 bytes at once where the processor has SSSE3.
char* translate_line_feeds(char* out, const char* text, std::size_t length);

// The same a byte at a time.
char* translate_line_feeds_plainly(char* out, const char* text, std::size_t length);

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define LINE_FEEDS_TRANSLATED_IN_BLOCKS 1

// Whether the processor has SSSE3, which translate_line_feeds_in_blocks needs.
bool processor_translates_line_feeds_in_blocks();

// The same, blocks of 16 bytes with one shuffle for each eight, the rest plainly.
char* translate_line_feeds_in_blocks(char* out, const char* text, std::size_t length);
#endif

// Where the processor has SSE2 (every x86-64 does), the line feeds of a block of 16 bytes are
// found at once: block_line_feeds marks them, line_feed_place gives the place in the block of
// the first one marked, and marks &= marks - 1 unmarks it.
#if defined(__SSE2__)
#define LINE_FEEDS_FOUND_IN_BLOCKS 1

constexpr std::size_t LINE_FEED_BLOCK = 16;
using LineFeedMarks = std::uint32_t;

inline LineFeedMarks block_line_feeds(const char* text) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  return static_cast<LineFeedMarks>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
}

inline std::size_t line_feed_place(LineFeedMarks marks) { return static_cast<std::size_t>(__builtin_ctz(marks)); }
#endif

}  // namespace toolset::platform
