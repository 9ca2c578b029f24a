// The font of the emulated BIOS: what text mode shows of each glyph, and the lines letters stand
// on.
#include "font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "case_names.h"

namespace {

using toolset::msxrun::FONT;

constexpr unsigned GLYPH_HEIGHT = 8;
// Columns 5-7 of a row: the column that parts two characters in text mode, and the two that
// text mode does not show.
constexpr std::uint8_t OUTSIDE_TEXT_GLYPH = 0x07;

std::uint8_t glyph_row(unsigned code, unsigned row) { return FONT[code * GLYPH_HEIGHT + row]; }

bool glyph_blank(unsigned code) {
  for (unsigned row = 0; row < GLYPH_HEIGHT; ++row) {
    if (glyph_row(code, row) != 0) return false;
  }
  return true;
}

bool glyphs_equal(unsigned first, unsigned second) {
  for (unsigned row = 0; row < GLYPH_HEIGHT; ++row) {
    if (glyph_row(first, row) != glyph_row(second, row)) return false;
  }
  return true;
}

// The glyph as it is drawn in the source, one row a line, for the messages of a failure.
std::string glyph_picture(unsigned code) {
  std::string picture = "character " + std::to_string(code) + ":\n";
  for (unsigned row = 0; row < GLYPH_HEIGHT; ++row) {
    for (unsigned bit = 0x80; bit != 0; bit >>= 1) picture += (glyph_row(code, row) & bit) ? '#' : '.';
    picture += '\n';
  }
  return picture;
}

TEST(Font, NulSpaceAndTheCodeLeftUndrawnAreBlank) {
  for (unsigned code : {0x00, 0x20, 0xFF}) EXPECT_TRUE(glyph_blank(code)) << glyph_picture(code);
}

// Every glyph drawn is told apart from every other: 0 from O, 1 from l and I, and no glyph
// pasted under a second code.
TEST(Font, DrawnGlyphsAllDiffer) {
  for (unsigned first = 0; first < 256; ++first) {
    if (glyph_blank(first)) continue;
    for (unsigned second = first + 1; second < 256; ++second) {
      EXPECT_FALSE(glyphs_equal(first, second)) << glyph_picture(first) << glyph_picture(second);
    }
  }
}

// ---- What text mode shows -------------------------------------------------------------------

// The characters text programs print: each has pixels, all within the five columns of the text
// cell that leave the sixth as the space between characters.
struct TextGlyphRange {
  const char* name;
  unsigned first, last;
};

void PrintTo(const TextGlyphRange& c, std::ostream* out) { *out << c.name; }

class FontTextGlyphs : public ::testing::TestWithParam<TextGlyphRange> {};

TEST_P(FontTextGlyphs, HavePixelsWithinTheTextCell) {
  for (unsigned code = GetParam().first; code <= GetParam().last; ++code) {
    EXPECT_FALSE(glyph_blank(code)) << glyph_picture(code);
    for (unsigned row = 0; row < GLYPH_HEIGHT; ++row) {
      EXPECT_EQ(glyph_row(code, row) & OUTSIDE_TEXT_GLYPH, 0) << "row " << row << " of " << glyph_picture(code);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, FontTextGlyphs, ::testing::Values(TextGlyphRange{"printable_ASCII", 0x21, 0x7E}), CaseName());

// ---- The lines letters stand on ---------------------------------------------------------------

// Each group of letters and digits has its highest and lowest lit row in common: capitals and
// digits fill rows 0-6, the short lowercase letters rows 2-6, and only the descenders reach row 7.
struct LetterLines {
  const char* name;
  const char* characters;
  unsigned top, bottom;
};

unsigned first_lit_row(unsigned code) {
  unsigned row = 0;
  while (row < GLYPH_HEIGHT && glyph_row(code, row) == 0) ++row;
  return row;
}

unsigned last_lit_row(unsigned code) {
  unsigned row = GLYPH_HEIGHT;
  while (row > 0 && glyph_row(code, row - 1) == 0) --row;
  return row - 1;
}

void PrintTo(const LetterLines& c, std::ostream* out) { *out << c.name; }

class FontLetterLines : public ::testing::TestWithParam<LetterLines> {};

TEST_P(FontLetterLines, TopAndBottomRowsAreShared) {
  for (const char* c = GetParam().characters; *c != '\0'; ++c) {
    unsigned code = static_cast<unsigned char>(*c);
    EXPECT_EQ(first_lit_row(code), GetParam().top) << glyph_picture(code);
    EXPECT_EQ(last_lit_row(code), GetParam().bottom) << glyph_picture(code);
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, FontLetterLines,
    ::testing::Values(LetterLines{"capitals", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 6},
        LetterLines{"digits", "0123456789", 0, 6}, LetterLines{"short_lowercase", "acemnorsuvwxz", 2, 6},
        LetterLines{"tall_lowercase", "bdfhiklt", 0, 6}, LetterLines{"descenders", "gpqy", 2, 7},
        LetterLines{"dotted_descender", "j", 0, 7}),
    CaseName());

}  // namespace
