// The font of the emulated BIOS: what text mode shows of each glyph, the lines letters stand on,
// and the box pieces and blocks that must join their neighbours.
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

INSTANTIATE_TEST_SUITE_P(Ranges, FontTextGlyphs,
    ::testing::Values(TextGlyphRange{"printable_ASCII", 0x21, 0x7E},
        TextGlyphRange{"international_letters_and_signs", 0x80, 0xBF},
        TextGlyphRange{"Delta_double_dagger_omega", 0xD8, 0xDA},
        TextGlyphRange{"Greek_letters_and_signs_of_mathematics", 0xE0, 0xFE}),
    CaseName());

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

// ---- Pieces that join -------------------------------------------------------------------------

// A box piece's lines leave the cell through the middle of the edges they go to (column 3 at the
// top and bottom, row 3 at the sides) and touch no other edge pixel, so that pieces side by side
// or one above the other join into one line.
struct BoxPiece {
  const char* name;
  unsigned code;
  bool up, down, left, right;
};

constexpr unsigned BOX_LINE_ROW = 3;
constexpr std::uint8_t BOX_LINE_COLUMN = 0x10, LEFT_EDGE = 0x80, RIGHT_EDGE = 0x01;

// The rows whose pixel in the given column is lit, one bit a row (bit 0 the top row).
unsigned rows_lit_in(unsigned code, std::uint8_t column) {
  unsigned rows = 0;
  for (unsigned row = 0; row < GLYPH_HEIGHT; ++row) {
    if (glyph_row(code, row) & column) rows |= 1u << row;
  }
  return rows;
}

void PrintTo(const BoxPiece& c, std::ostream* out) { *out << c.name; }

class FontBoxPieces : public ::testing::TestWithParam<BoxPiece> {};

TEST_P(FontBoxPieces, ReachTheMiddleOfTheEdgesTheirLinesGoTo) {
  const BoxPiece& piece = GetParam();
  const unsigned line_row = 1u << BOX_LINE_ROW;
  EXPECT_EQ(glyph_row(piece.code, 0), piece.up ? BOX_LINE_COLUMN : 0) << glyph_picture(piece.code);
  EXPECT_EQ(glyph_row(piece.code, GLYPH_HEIGHT - 1), piece.down ? BOX_LINE_COLUMN : 0) << glyph_picture(piece.code);
  EXPECT_EQ(rows_lit_in(piece.code, LEFT_EDGE), piece.left ? line_row : 0) << glyph_picture(piece.code);
  EXPECT_EQ(rows_lit_in(piece.code, RIGHT_EDGE), piece.right ? line_row : 0) << glyph_picture(piece.code);
}

INSTANTIATE_TEST_SUITE_P(Pieces, FontBoxPieces,
    ::testing::Values(BoxPiece{"up_left_right", 0x11, true, false, true, true},
        BoxPiece{"down_left_right", 0x12, false, true, true, true},
        BoxPiece{"up_down_left", 0x13, true, true, true, false},
        BoxPiece{"up_down_right", 0x14, true, true, false, true}, BoxPiece{"cross", 0x15, true, true, true, true},
        BoxPiece{"vertical", 0x16, true, true, false, false}, BoxPiece{"horizontal", 0x17, false, false, true, true},
        BoxPiece{"down_right", 0x18, false, true, false, true}, BoxPiece{"down_left", 0x19, false, true, true, false},
        BoxPiece{"up_right", 0x1A, true, false, false, true}, BoxPiece{"up_left", 0x1B, true, false, true, false}),
    CaseName());

// Two blocks that share no pixel and together make a third: halves, quarters and three quarters
// that fill the cell, quadrants that make the diagonal pairs, triangles that make the hourglass
// and the bow tie. A block one row or column off leaves a gap or an overlap.
struct BlockPair {
  const char* name;
  unsigned first, second, whole;
};

constexpr unsigned FULL_BLOCK = 0xDB;
constexpr std::uint8_t FULL_ROW = 0xFF;

TEST(Font, FullBlockFillsTheCell) {
  for (unsigned row = 0; row < GLYPH_HEIGHT; ++row) EXPECT_EQ(glyph_row(FULL_BLOCK, row), FULL_ROW);
}

void PrintTo(const BlockPair& c, std::ostream* out) { *out << c.name; }

class FontBlockPairs : public ::testing::TestWithParam<BlockPair> {};

TEST_P(FontBlockPairs, MakeTheWholeWithoutOverlap) {
  const BlockPair& pair = GetParam();
  for (unsigned row = 0; row < GLYPH_HEIGHT; ++row) {
    std::uint8_t first = glyph_row(pair.first, row), second = glyph_row(pair.second, row);
    EXPECT_EQ(first & second, 0) << "row " << row << " of " << glyph_picture(pair.first) << glyph_picture(pair.second);
    EXPECT_EQ(first | second, glyph_row(pair.whole, row))
        << "row " << row << " of " << glyph_picture(pair.first) << glyph_picture(pair.second);
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, FontBlockPairs,
    ::testing::Values(BlockPair{"upper_and_lower_halves", 0xDF, 0xDC, FULL_BLOCK},
        BlockPair{"left_and_right_halves", 0xDD, 0xDE, FULL_BLOCK},
        BlockPair{"lower_quarter_and_upper_three_quarters", 0xC0, 0xC5, FULL_BLOCK},
        BlockPair{"upper_quarter_and_lower_three_quarters", 0xC3, 0xC2, FULL_BLOCK},
        BlockPair{"left_quarter_and_right_three_quarters", 0xC6, 0xCA, FULL_BLOCK},
        BlockPair{"right_quarter_and_left_three_quarters", 0xC9, 0xC8, FULL_BLOCK},
        BlockPair{"falling_diagonal_quadrants", 0xD3, 0xD4, 0xC1},
        BlockPair{"rising_diagonal_quadrants", 0xD5, 0xD6, 0xC7},
        BlockPair{"diagonal_quadrant_pairs", 0xC1, 0xC7, FULL_BLOCK},
        BlockPair{"upper_and_lower_triangles", 0xCD, 0xCE, 0xD1},
        BlockPair{"left_and_right_triangles", 0xCF, 0xD0, 0xD2}),
    CaseName());

}  // namespace
