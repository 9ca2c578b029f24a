// The picture drawn from the video chip, from small fixtures of video memory and registers: each
// mode's cells, the border and the sides of text mode, graphic 2's thirds and masks, the screen
// off, and the sprites' rules (sizes, magnification, the early clock, D0H, colour 0, the planes'
// order, four on a line); the status bits the sprites set at each frame; the PNG file read back
// by libpng's own reader.
#include "picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "case_names.h"
#include "picture_png.h"
#include "png_reading.h"
#include "sprites.h"

namespace {

using namespace toolset::msxrun;

constexpr std::uint8_t BACKDROP = 4;
constexpr std::uint16_t NAMES = 0x1800, COLOUR_TABLE = 0x2000, SPRITE_ATTRIBUTES = 0x1B00, SPRITE_PATTERNS = 0x3800;

// A chip in graphic 1 as the BIOS sets SCREEN 1 up (names 1800H, colours 2000H, patterns 0000H,
// sprite attributes 1B00H, sprite patterns 3800H), every sprite after the first plane's D0H, the
// backdrop dark blue; the video memory otherwise zero.
class ChipPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    video_reset(chip_);
    set_registers({0x00, R1_SCREEN_ON, 0x06, 0x80, 0x00, 0x36, 0x07, BACKDROP});
    put(SPRITE_ATTRIBUTES, {0xD0});
  }
  void set_registers(std::initializer_list<std::uint8_t> values) {
    unsigned which = 0;
    for (std::uint8_t value : values) video_set_register(chip_, which++, value);
  }
  void put(unsigned address, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) chip_.vram[address++] = byte;
  }
  void fill(unsigned address, unsigned count, std::uint8_t value) {
    for (unsigned i = 0; i < count; ++i) chip_.vram[address + i] = value;
  }
  // A sprite's four bytes in the attribute table.
  void sprite(unsigned plane, std::uint8_t y, std::uint8_t x, std::uint8_t pattern, std::uint8_t colour) {
    put(SPRITE_ATTRIBUTES + plane * 4, {y, x, pattern, colour});
  }
  void draw() { draw_picture(chip_, picture_); }
  // A pixel of the active area, from its top left corner.
  std::uint8_t at(int x, int y) const { return picture_.pixels[ACTIVE_TOP + y][ACTIVE_LEFT + x]; }
  // The colours of a run of pixels of the active area, as hex digits.
  std::string row(int x, int y, int count) const {
    std::string colours;
    for (int i = 0; i < count; ++i) colours += "0123456789ABCDEF"[at(x + i, y)];
    return colours;
  }
  // Whether every pixel of the picture outside the active area shows the colour.
  bool border_is(std::uint8_t colour) const {
    for (unsigned y = 0; y < PICTURE_HEIGHT; ++y) {
      for (unsigned x = 0; x < PICTURE_WIDTH; ++x) {
        bool active =
            y >= ACTIVE_TOP && y < ACTIVE_TOP + ACTIVE_HEIGHT && x >= ACTIVE_LEFT && x < ACTIVE_LEFT + ACTIVE_WIDTH;
        if (!active && picture_.pixels[y][x] != colour) return false;
      }
    }
    return true;
  }
  VideoChip chip_;
  Picture picture_;
};

// ---- The modes ----

// Graphic 1: the name picks the pattern, and the colours of its group of eight; a clear bit shows
// the low nibble, a set bit the high, colour 0 the backdrop, and the border the backdrop.
TEST_F(ChipPicture, GraphicOneShowsEachNamesPatternInItsGroupsColours) {
  put(NAMES, {0x00, 0x09});
  put(0x09 * 8, {0xF0, 0x81});
  put(COLOUR_TABLE, {0x00, 0x6A});  // names 00H-07H: transparent; 08H-0FH: 6 on 10
  draw();
  EXPECT_EQ(row(0, 0, 16),
      "44444444"
      "6666AAAA")
      << "name 00H: colour 0 on colour 0";
  EXPECT_EQ(row(8, 0, 8), "6666AAAA");
  EXPECT_EQ(row(8, 1, 8), "6AAAAAA6");
  EXPECT_EQ(row(8, 2, 8), "AAAAAAAA");
  EXPECT_TRUE(border_is(BACKDROP));
}

// Text 1: 40 columns of six pixels (bits 7-2 of each pattern byte) from the active area's tenth
// column, the foreground and background of register 7; the nine columns to their left and the
// seven to their right show the backdrop, which is register 7's background.
TEST_F(ChipPicture, TextOneShowsFortyColumnsOfSixPixelsInTheMiddle) {
  set_registers({0x00, R1_SCREEN_ON | R1_TEXT, 0x00, 0x00, 0x01, 0x36, 0x07, 0xF5});
  fill(0x0000, 960, 0x41);
  put(0x0800 + 0x41 * 8, {0xFF, 0xA8});
  put(39, {0x00});  // the last column of the first row: blank
  draw();
  EXPECT_EQ(row(0, 0, 12), "555555555FFF");
  EXPECT_EQ(row(9, 1, 12), "F5F5F5F5F5F5") << "bits 1-0 not shown";
  EXPECT_EQ(row(9 + 38 * 6, 0, 6 + 6 + 7), "FFFFFF5555555555555");
  EXPECT_EQ(row(249, 0, 7), "5555555");
  EXPECT_TRUE(border_is(5));
}

// Graphic 2: each third of the screen takes its patterns and colours from its own third of the
// tables, at the character (the third, then the name) times 8; bit 2 of register 4 and bit 7 of
// register 3 place the tables, bits 0-1 of register 4 keep the bits of the third for the
// patterns, and bits 0-6 of register 3 keep bits 6-12 of the colour address.
struct MaskCase {
  const char* name;
  std::uint8_t register_3, register_4;
  const char* second_third;  // the first 8 pixels of the second third's first line, name 00H
  const char* last_third;    // and of the last third's
};

class GraphicTwo : public ChipPicture, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(GraphicTwo, TakesEachThirdsTablesUnderTheMasks) {
  const MaskCase& c = GetParam();
  set_registers({R0_GRAPHIC_2, R1_SCREEN_ON, 0x06, c.register_3, c.register_4, 0x36, 0x07, BACKDROP});
  put(SPRITE_ATTRIBUTES, {0xD0});
  // The first name of each third (characters 0, 256 and 512): patterns F0H, 0FH, 3CH; colours
  // 2 on 3, 8 on 9, A on B.
  put(0x0000, {0xF0});
  put(0x0800, {0x0F});
  put(0x1000, {0x3C});
  put(0x2000, {0x23});
  put(0x2800, {0x89});
  put(0x3000, {0xAB});
  draw();
  EXPECT_EQ(row(0, 0, 8), c.register_4 & 0x04 ? "44F444FF" : "22223333") << c.name;
  EXPECT_EQ(row(0, 64, 8), c.second_third) << c.name;
  EXPECT_EQ(row(0, 128, 8), c.last_third) << c.name;
}

const MaskCase MASK_CASES[] = {
    {"every mask bit set", 0xFF, 0x03, "99998888", "BBAAAABB"},
    {"the patterns of the first third for all", 0xFF, 0x00, "88889999", "AAAABBBB"},
    {"the patterns of the first two thirds", 0xFF, 0x01, "99998888", "AAAABBBB"},
    {"the colours of the first 2 KiB", 0x9F, 0x03, "33332222", "33222233"},
    {"the colours of the first 4 KiB", 0xBF, 0x03, "99998888", "33222233"},
    // The tables swapped: the colours read as patterns, the patterns as colours.
    {"the tables placed the other way", 0x7F, 0x07, "4FFF4FF4", "3C3C3C33"},
};
INSTANTIATE_TEST_SUITE_P(Masks, GraphicTwo, ::testing::ValuesIn(MASK_CASES), CaseName());

// Multicolour: a name gives a block of 4 x 4 pixels on each side its colour, from the two bytes
// of its pattern that the row of names, modulo four, picks.
TEST_F(ChipPicture, MulticolourShowsBlocksOfFourByFour) {
  set_registers({0x00, R1_SCREEN_ON | R1_MULTICOLOUR, 0x02, 0x00, 0x00, 0x36, 0x07, BACKDROP});
  put(SPRITE_ATTRIBUTES, {0xD0});
  put(0x0800, {0x05, 0x05, 0x05, 0x05, 0x05});  // the first row of names: 05H; the fifth too
  put(0x0800 + 32, {0x05});                     // the second row
  put(0x05 * 8, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
  draw();
  EXPECT_EQ(row(0, 0, 16), "1111222211112222");
  EXPECT_EQ(row(0, 3, 8), "11112222");
  EXPECT_EQ(row(0, 4, 8), "33334444");
  EXPECT_EQ(row(0, 8, 8), "55556666") << "the second row of names: bytes 2 and 3";
  EXPECT_EQ(row(0, 12, 8), "77778888");
  EXPECT_EQ(row(40, 0, 8), "44444444") << "name 00H: colour 0";
}

// With the screen off the whole picture is the backdrop, sprites and all.
TEST_F(ChipPicture, TheScreenOffShowsTheBackdropAlone) {
  set_registers({0x00, 0x00, 0x06, 0x80, 0x00, 0x36, 0x07, 0x0C});
  fill(0x0000, 0x800, 0xFF);
  fill(COLOUR_TABLE, 32, 0xF1);
  sprite(0, 0, 0, 0, 15);
  fill(SPRITE_PATTERNS, 8, 0xFF);
  draw();
  for (const auto& line : picture_.pixels) {
    for (std::uint8_t pixel : line) ASSERT_EQ(pixel, 0x0C);
  }
}

// A mode the chip does not define shows the backdrop alone.
TEST_F(ChipPicture, AnUndefinedModeShowsTheBackdropAlone) {
  set_registers({R0_GRAPHIC_2, R1_SCREEN_ON | R1_MULTICOLOUR, 0x06, 0xFF, 0x03, 0x36, 0x07, 0x0B});
  fill(0x0000, 0x4000, 0xF1);
  draw();
  EXPECT_EQ(row(0, 0, 8), "BBBBBBBB");
  EXPECT_TRUE(border_is(0x0B));
}

// ---- Sprites ----

// A sprite shows from the line below its Y, at its X, in its colour over the patterns.
TEST_F(ChipPicture, ASpriteShowsFromTheLineBelowItsY) {
  fill(COLOUR_TABLE, 32, 0x1F);
  sprite(0, 9, 3, 1, 8);
  sprite(1, 0xD0, 0, 0, 0);
  put(SPRITE_PATTERNS + 8, {0x81, 0, 0, 0, 0, 0, 0, 0xFF});
  draw();
  EXPECT_EQ(row(0, 9, 12), "FFFFFFFFFFFF");
  EXPECT_EQ(row(0, 10, 12), "FFF8FFFFFF8F");
  EXPECT_EQ(row(0, 17, 12), "FFF88888888F");
  EXPECT_EQ(row(0, 18, 12), "FFFFFFFFFFFF");
}

// The sprites' size: 16 x 16 takes four blocks of the pattern (the number's low two bits
// ignored): top left, bottom left, top right, bottom right; magnified, each pixel is 2 x 2.
TEST_F(ChipPicture, LargeAndMagnifiedSpritesTakeTheirPatternsBlocks) {
  sprite(0, 0xFF, 0, 0x07, 15);  // patterns 04H-07H, from line 0
  sprite(1, 0xD0, 0, 0, 0);
  put(SPRITE_PATTERNS + 4 * 8, {0x80});
  put(SPRITE_PATTERNS + 5 * 8 + 7, {0x01});
  put(SPRITE_PATTERNS + 6 * 8, {0xC0});
  put(SPRITE_PATTERNS + 7 * 8 + 7, {0x03});
  set_registers({0x00, R1_SCREEN_ON | R1_LARGE_SPRITES});
  draw();
  EXPECT_EQ(row(0, 0, 17), "F4444444FF4444444");
  EXPECT_EQ(row(0, 15, 17), "4444444F444444FF4");
  EXPECT_EQ(row(0, 16, 17), "44444444444444444");
  set_registers({0x00, R1_SCREEN_ON | R1_LARGE_SPRITES | R1_MAGNIFIED_SPRITES});
  draw();
  for (int y : {0, 1}) EXPECT_EQ(row(0, y, 33), "FF44444444444444FFFF4444444444444") << y;
  for (int y : {30, 31}) EXPECT_EQ(row(0, y, 33), "44444444444444FF444444444444FFFF4") << y;
  EXPECT_EQ(row(0, 32, 33), std::string(33, '4'));
  set_registers({0x00, R1_SCREEN_ON | R1_MAGNIFIED_SPRITES});  // 8 x 8 magnified: pattern 07H
  put(SPRITE_PATTERNS + 7 * 8, {0x41});
  draw();
  EXPECT_EQ(row(0, 0, 17), "44FF4444444444FF4");
  EXPECT_EQ(row(0, 1, 17), "44FF4444444444FF4");
}

// The early clock (colour bit 7) moves a sprite 32 pixels to the left, out of the screen in part;
// on the right a sprite leaves the screen at column 255. Neither draws into the border.
TEST_F(ChipPicture, TheEarlyClockMovesASpriteLeftAndTheEdgesCutSprites) {
  sprite(0, 0xFF, 36, 0, 0x80 | 9);
  sprite(1, 0x07, 252, 0, 9);
  sprite(2, 0xD0, 0, 0, 0);
  put(SPRITE_PATTERNS, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  draw();
  EXPECT_EQ(row(0, 0, 16), "4444999999994444");
  EXPECT_EQ(row(248, 8, 8), "44449999");
  sprite(0, 0xFF, 28, 0, 0x80 | 9);
  draw();
  EXPECT_EQ(row(0, 0, 8), "99994444");
  EXPECT_TRUE(border_is(BACKDROP));
}

// A Y of D0H ends the list: no later plane shows. A Y from E1H up brings a sprite in from the top.
TEST_F(ChipPicture, DZeroHEndsTheListAndHighYComesInFromTheTop) {
  put(SPRITE_PATTERNS, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  sprite(0, 0xFC, 0, 0, 2);  // lines 0-4
  sprite(1, 0xD0, 16, 0, 3);
  sprite(2, 0x00, 32, 0, 5);
  draw();
  EXPECT_EQ(row(0, 0, 40),
      "22222222"
      "44444444"
      "44444444"
      "44444444"
      "44444444");
  EXPECT_EQ(row(0, 4, 8), "22222222");
  EXPECT_EQ(row(0, 5, 8), "44444444");
  sprite(1, 0xC0, 16, 0, 3);  // below the screen: the list goes on
  draw();
  EXPECT_EQ(row(32, 1, 8), "55555555");
}

// Lower planes are in front; colour 0 is transparent, letting the plane behind show.
TEST_F(ChipPicture, LowerPlanesAreInFrontAndColourZeroIsTransparent) {
  put(SPRITE_PATTERNS, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  sprite(0, 0xFF, 0, 0, 0);  // transparent
  sprite(1, 0xFF, 4, 0, 6);  // in front of plane 2
  sprite(2, 0xFF, 8, 0, 13);
  sprite(3, 0xD0, 0, 0, 0);
  draw();
  EXPECT_EQ(row(0, 0, 20), "444466666666DDDD4444");
}

// At most four sprites on a line: the fifth and later planes do not show where four are, and
// show where fewer are.
TEST_F(ChipPicture, AtMostFourSpritesShowOnALine) {
  put(SPRITE_PATTERNS, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  for (unsigned plane = 0; plane < 4; ++plane) sprite(plane, 0x0F, static_cast<std::uint8_t>(plane * 16), 0, 15);
  sprite(4, 0x13, 100, 0, 8);  // lines 20-27: four on 20-23
  sprite(5, 0x13, 120, 0, 9);
  sprite(6, 0xD0, 0, 0, 0);
  draw();
  EXPECT_EQ(row(100, 20, 28), std::string(28, '4'));
  EXPECT_EQ(row(100, 23, 28), std::string(28, '4'));
  EXPECT_EQ(row(100, 24, 28),
      "88888888"
      "444444444444"
      "99999999");
  EXPECT_EQ(row(48, 20, 8), "FFFFFFFF");
}

// Text mode shows no sprites.
TEST_F(ChipPicture, TextModeShowsNoSprites) {
  set_registers({0x00, R1_SCREEN_ON | R1_TEXT, 0x00, 0x00, 0x01, 0x36, 0x07, 0xF4});
  put(SPRITE_PATTERNS, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  sprite(0, 0x1F, 80, 0, 15);
  sprite(1, 0xD0, 0, 0, 0);
  draw();
  EXPECT_EQ(row(76, 32, 16), std::string(16, '4'));
}

// ---- The status at the end of a frame ----

struct StatusCase {
  const char* name;
  std::uint8_t register_1;
  std::initializer_list<std::uint8_t> attributes;
  std::uint8_t status_before;
  std::uint8_t status;  // after the frame's end
};

class SpriteStatus : public ChipPicture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SpriteStatus, IsSetAtTheEndOfTheFrame) {
  const StatusCase& c = GetParam();
  put(SPRITE_PATTERNS, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});  // patterns 0 and 1
  fill(SPRITE_ATTRIBUTES, 128, 0xD1);
  put(SPRITE_ATTRIBUTES, c.attributes);
  set_registers({0x00, c.register_1});
  chip_.status = c.status_before;
  video_end_frame(chip_);
  EXPECT_EQ(chip_.status, c.status) << c.name;
}

constexpr std::uint8_t ON = R1_SCREEN_ON;
const StatusCase STATUS_CASES[] = {
    {"no sprite: the plane of D0H", ON, {0xD0}, 0x00, 0x80},
    {"D0H at plane 5", ON, {10, 0, 0, 1, 40, 0, 0, 1, 70, 0, 0, 1, 100, 0, 0, 1, 130, 0, 0, 1, 0xD0}, 0x1F, 0x85},
    {"no D0H: 31", ON, {10, 0, 0, 1}, 0x00, 0x9F},
    {"five on a line: the fifth's plane", ON,
        {10, 0, 0, 1, 10, 20, 0, 1, 10, 40, 0, 1, 10, 60, 0, 1, 10, 80, 0, 1, 10, 100, 0, 1, 0xD0}, 0x00, 0xC4},
    {"the first line with five, from the top", ON,
        {50, 0, 0, 1, 50, 20, 0, 1, 50, 40, 0, 1, 50, 60, 0, 1, 20, 0, 0, 1, 20, 20, 0, 1, 20, 40, 0, 1, 20, 60, 0, 1,
            50, 80, 0, 1, 20, 80, 0, 1, 0xD0},
        0x00, 0xC9},
    {"five on line 192, below the last shown", ON,
        {191, 0, 0, 1, 191, 20, 0, 1, 191, 40, 0, 1, 191, 60, 0, 1, 191, 80, 0, 1, 0xD0}, 0x00, 0xC4},
    {"five below line 192", ON, {192, 0, 0, 1, 192, 20, 0, 1, 192, 40, 0, 1, 192, 60, 0, 1, 192, 80, 0, 1, 0xD0}, 0x00,
        0x85},
    {"a fifth sprite kept until read", ON, {0xD0}, 0x47, 0xC7},
    {"overlapping sprites collide", ON, {10, 0, 0, 1, 10, 7, 0, 1, 0xD0}, 0x00, 0xA2},
    {"transparent sprites collide too", ON, {10, 0, 0, 0, 10, 7, 0, 0, 0xD0}, 0x00, 0xA2},
    {"side by side, no collision", ON, {10, 0, 0, 1, 10, 8, 0, 1, 0xD0}, 0x00, 0x82},
    {"empty pixels do not collide", ON, {10, 0, 1, 1, 10, 1, 1, 1, 0xD0}, 0x00, 0x82},
    {"the fifth sprite does not collide", ON,
        {10, 0, 0, 1, 10, 40, 0, 1, 10, 80, 0, 1, 10, 120, 0, 1, 10, 0, 0, 1, 0xD0}, 0x00, 0xC4},
    {"out of the screen on the left, no collision", ON, {10, 0, 0, 0x81, 10, 4, 0, 0x81, 0xD0}, 0x00, 0x82},
    {"out of the screen on the right, no collision", ON, {10, 255, 1, 1, 10, 248, 0, 1, 0xD0}, 0x00, 0x82},
    {"magnified sprites collide where they grew", ON | R1_MAGNIFIED_SPRITES, {10, 0, 0, 1, 10, 12, 0, 1, 0xD0}, 0x00,
        0xA2},
    {"text mode: the status left as it was", ON | R1_TEXT, {10, 0, 0, 1, 10, 4, 0, 1, 0xD0}, 0x05, 0x85},
    {"the screen off: the status left as it was", 0, {10, 0, 0, 1, 10, 4, 0, 1, 0xD0}, 0x05, 0x85},
};
INSTANTIATE_TEST_SUITE_P(Frames, SpriteStatus, ::testing::ValuesIn(STATUS_CASES), CaseName());

// ---- PNG ----

bool take(void* context, const std::uint8_t* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), size);
  return true;
}
bool refuse(void* /*context*/, const std::uint8_t* /*bytes*/, std::size_t /*size*/) { return false; }

// The file read back by libpng's own reader: the picture's size, each pixel its colour's RGB.
TEST_F(ChipPicture, ThePngFileHoldsThePictureInThePalettesColours) {
  for (unsigned y = 0; y < PICTURE_HEIGHT; ++y) {
    for (unsigned x = 0; x < PICTURE_WIDTH; ++x)
      picture_.pixels[y][x] = static_cast<std::uint8_t>((x / 3 + y) % COLOURS);
  }
  std::string file;
  ASSERT_TRUE(write_picture_png(picture_, PngSink{&file, take}));
  PngPixels png = read_png(file);
  ASSERT_TRUE(png.read) << png.message;
  EXPECT_EQ(png.width, PICTURE_WIDTH);
  EXPECT_EQ(png.height, PICTURE_HEIGHT);
  const std::string& pixels = png.rgb;
  unsigned wrong = 0;
  for (unsigned y = 0; y < PICTURE_HEIGHT; ++y) {
    for (unsigned x = 0; x < PICTURE_WIDTH; ++x) {
      const Rgb& expected = PALETTE[picture_.pixels[y][x]];
      const char* rgb = pixels.data() + (y * PICTURE_WIDTH + x) * 3;
      if (static_cast<std::uint8_t>(rgb[0]) != expected.red || static_cast<std::uint8_t>(rgb[1]) != expected.green ||
          static_cast<std::uint8_t>(rgb[2]) != expected.blue) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(ChipPicture, APngSinkThatRefusesItsBytesFailsTheWriting) {
  draw();
  EXPECT_FALSE(write_picture_png(picture_, PngSink{nullptr, refuse}));
}

}  // namespace
