#include "line_feeds.h"

#ifdef LINE_FEEDS_TRANSLATED_IN_BLOCKS
#include <tmmintrin.h>
#endif

namespace toolset::platform {

char* translate_line_feeds_plainly(char* out, const char* text, std::size_t length) {
  for (const char* end = text + length; text < end; ++text) {
    if (*text == '\n') *out++ = '\r';
    *out++ = *text;
  }
  return out;
}

#ifdef LINE_FEEDS_TRANSLATED_IN_BLOCKS
namespace {

// Eight bytes of text go out with their line feeds as CR LF in one shuffle. For each pattern of
// line feeds in the eight bytes, the table says where each byte written comes from (a byte of
// the text, or the CR kept in byte CR_LANE of the shuffled register) and how many bytes that
// makes.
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

// Each eight bytes are stored as 16, of which the first eight to 16 count: the store never
// reaches past twice the bytes of text taken so far.
[[gnu::target("ssse3")]] char* translate_blocks(char* out, const char* text, std::size_t blocks) {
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

bool processor_has_ssse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}

// Asked of the processor once, before the first text is written, for every translation after.
const bool TRANSLATED_IN_BLOCKS = processor_has_ssse3();

}  // namespace

bool processor_translates_line_feeds_in_blocks() { return TRANSLATED_IN_BLOCKS; }

char* translate_line_feeds_in_blocks(char* out, const char* text, std::size_t length) {
  std::size_t blocks = length / LINE_FEED_BLOCK;
  out = translate_blocks(out, text, blocks);
  std::size_t done = blocks * LINE_FEED_BLOCK;
  return translate_line_feeds_plainly(out, text + done, length - done);
}
#endif

char* translate_line_feeds(char* out, const char* text, std::size_t length) {
#ifdef LINE_FEEDS_TRANSLATED_IN_BLOCKS
  if (TRANSLATED_IN_BLOCKS) return translate_line_feeds_in_blocks(out, text, length);
#endif
  return translate_line_feeds_plainly(out, text, length);
}

}  // namespace toolset::platform
