// The pictures of the tests' own programs, drawn from msxrun's machine and taken by openMSX with
// C-BIOS (through msxrun-openmsx -p), compared pixel for pixel as colour numbers: each mode of
// MSX1 with the chip's tables filled with varied bytes, and sprites of each size over them. The
// programs are cartridges that write the chip's registers and video memory through its ports and
// rest in JR $. openMSX's colours are mapped back to colour numbers by the nearest of its own
// colours, which a first program learns (the two palettes differ by more than the distance
// between some of their colours). Text set up by the BIOS is compared by its name table, since
// the fonts differ; the sprites' status bits by what a program reads at each frame. Skipped where
// openMSX or C-BIOS is missing (Debian packages openmsx, openmsx-data and cbios).
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "files_and_folders.h"
#include "picture.h"
#include "recorded_run.h"
#include "running_programs.h"
#include "z80_code.h"

namespace {

using namespace toolset::msxrun;

const std::string OPENMSX_RUNNER = source_path("msx_runner/msxrun-openmsx");

// What a test program writes to the chip: its eight registers, then blocks of video memory, and
// for the status, cases of register 1 and sprite attributes.
struct VideoBlock {
  std::uint16_t address;
  std::string bytes;
};

struct SpriteCase {
  std::uint8_t register_1;
  std::string attributes;  // the 128 bytes of the sprite attribute table
};

struct ScreenProgram {
  std::array<std::uint8_t, VIDEO_REGISTERS> registers;
  std::vector<VideoBlock> blocks;
  std::vector<SpriteCase> cases;
};

// The cartridge's code at 4010H: the registers and the blocks written through the ports, then
// for each case register 1 and the sprite attributes (1B00H) written, three frames waited with
// interrupts on, and the status the BIOS's interrupt routine last read (STATFL) written as eight
// characters "0" and "1" at 1800H plus 32 for each case; then a rest in JR $. The table of
// registers, blocks (each its length, its address for writing, its bytes; a length of 0 ends
// them) and cases (a register 1 of 0 ends them) follows the code at 4070H.
const std::string LOADER = bytes({
    0xF3,              // 4010 di
    0x21, 0x70, 0x40,  //      ld   hl,table
    0x01, 0x99, 0x10,  //      ld   bc,1099h
    0xED, 0xB3,        //      otir              ; the eight registers
    0x5E, 0x23,        // 4019 ld   e,(hl) / inc hl
    0x56, 0x23,        //      ld   d,(hl) / inc hl
    0x7A, 0xB3,        //      ld   a,d / or e
    0x28, 0x0F,        //      jr   z,4030h
    0xED, 0xA3,        //      outi              ; the address, low byte
    0xED, 0xA3,        //      outi              ; and high byte, 40H set
    0x7E, 0x23,        // 4025 ld   a,(hl) / inc hl
    0xD3, 0x98,        //      out  (98h),a
    0x1B, 0x7A, 0xB3,  //      dec  de / ld a,d / or e
    0x20, 0xF7,        //      jr   nz,4025h
    0x18, 0xE9,        //      jr   4019h
    0x11, 0x00, 0x18,  // 4030 ld   de,1800h
    0x7E, 0xB7,        // 4033 ld   a,(hl) / or a
    0x28, 0x37,        //      jr   z,406Eh
    0x23,              //      inc  hl
    0xD3, 0x99,        //      out  (99h),a
    0x3E, 0x81,        //      ld   a,81h
    0xD3, 0x99,        //      out  (99h),a      ; register 1
    0xAF, 0xD3, 0x99,  //      xor  a / out (99h),a
    0x3E, 0x5B,        //      ld   a,5Bh
    0xD3, 0x99,        //      out  (99h),a      ; 1B00H for writing
    0x01, 0x98, 0x80,  //      ld   bc,8098h
    0xED, 0xB3,        //      otir              ; 128 bytes of attributes
    0xFB,              //      ei
    0x76, 0x76, 0x76,  //      halt / halt / halt
    0xF3,              //      di
    0x7B, 0xD3, 0x99,  //      ld   a,e / out (99h),a
    0x7A, 0xF6, 0x40,  //      ld   a,d / or 40h
    0xD3, 0x99,        //      out  (99h),a      ; DE for writing
    0x3A, 0xE7, 0xF3,  //      ld   a,(0F3E7h)   ; STATFL
    0x4F,              //      ld   c,a
    0x06, 0x08,        //      ld   b,8
    0x3E, 0x18,        // 404D ld   a,18h
    0xCB, 0x11,        //      rl   c
    0x17,              //      rla               ; "0" or "1"
    0xD3, 0x98,        //      out  (98h),a
    0x10, 0xF7,        //      djnz 404Dh
    0xEB,              //      ex   de,hl
    0x01, 0x20, 0x00,  //      ld   bc,32
    0x09, 0xEB,        //      add  hl,bc / ex de,hl
    0x18, 0xC5,        //      jr   4033h
    0x18, 0xFE,        // 406E jr   $
});

std::string word(unsigned value) { return bytes({static_cast<int>(value & 0xFF), static_cast<int>(value >> 8)}); }

std::string cartridge_of(const ScreenProgram& program) {
  std::string table;
  for (unsigned which = 0; which < VIDEO_REGISTERS; ++which)
    table += bytes({program.registers[which], 0x80 | static_cast<int>(which)});
  for (const VideoBlock& block : program.blocks)
    table += word(block.bytes.size()) + word(block.address | 0x4000) + block.bytes;
  table += word(0);
  for (const SpriteCase& c : program.cases) table += bytes({c.register_1}) + c.attributes;
  table += bytes({0});
  std::string code = LOADER + table;
  EXPECT_LE(code.size(), 0x4000u - 0x10) << "the program does not fit its cartridge";
  return cartridge(0x4000, 0x4010, code);
}

// Varied bytes, the same at every run.
std::string varied_bytes(std::size_t count, unsigned seed) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    result += static_cast<char>(seed >> 16);
  }
  return result;
}

// A sprite's four attribute bytes.
std::string attributes(int y, int x, int pattern, int colour) { return bytes({y, x, pattern, colour}); }

// ---- The two pictures ----

using ColourNumbers = std::vector<std::uint8_t>;  // PICTURE_WIDTH x PICTURE_HEIGHT, line by line

// Colour 0 shows as colour 1, black, in both pictures: the two are one colour.
std::uint8_t seen(std::uint8_t colour) { return colour == 0 ? 1 : colour; }

// The picture msxrun's machine shows once the program rests, a few frames on.
ColourNumbers msxrun_picture(const RecordedRun& run) {
  Picture picture;
  draw_picture(run.machine->video, picture);
  ColourNumbers colours;
  for (const auto& line : picture.pixels) {
    for (std::uint8_t pixel : line) colours.push_back(seen(pixel));
  }
  return colours;
}

RecordedRun run_on_msxrun(const std::string& image, unsigned long long frames) {
  RunConditions conditions;
  conditions.frame_limit = frames;
  return run_file(MachineKind::ROM, image, conditions);
}

// A PNG file's pixels as RGB, read by libpng; empty when it cannot be read.
struct RgbPicture {
  unsigned width = 0, height = 0;
  std::string rgb;
};

RgbPicture read_png(const std::string& path) {
  RgbPicture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.assign(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

using Rgb3 = std::array<int, 3>;

Rgb3 rgb_at(const RgbPicture& picture, unsigned x, unsigned y) {
  const char* pixel = picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
  return {
      static_cast<std::uint8_t>(pixel[0]), static_cast<std::uint8_t>(pixel[1]), static_cast<std::uint8_t>(pixel[2])};
}

int distance(const Rgb3& a, const Rgb3& b) {
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

class OpenMsxPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RunResult check = run_command({"sh", OPENMSX_RUNNER, "--check"});
    if (check.status != 0) {
      skip_reason_ = check.err;
      return;
    }
    learn_palette();
  }
  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    ASSERT_EQ(openmsx_palette_.size(), COLOURS) << "openMSX's colours could not be learnt";
  }

  // Runs the cartridge on openMSX: its picture (at twice the size) and the text of its screen.
  static RunResult run_on_openmsx(const std::string& image, const std::string& picture) {
    TemporaryFolder folder;
    write_file(folder.file("screen.rom"), image);
    RunOptions options;
    options.directory = folder.path();
    std::vector<std::string> command = {"sh", OPENMSX_RUNNER};
    if (!picture.empty()) command.insert(command.end(), {"-p", picture});
    command.insert(command.end(), {"cart", "screen.rom"});
    return run_command(command, options);
  }

  // openMSX's picture of the program, halved to the size of msxrun's, as colour numbers.
  static ColourNumbers openmsx_picture(const std::string& image, RgbPicture* rgb = nullptr) {
    TemporaryFolder folder;
    RunResult run = run_on_openmsx(image, folder.file("shot.png"));
    EXPECT_EQ(run.status, 0) << run.err;
    RgbPicture picture = read_png(folder.file("shot.png"));
    if (rgb != nullptr) *rgb = picture;
    ColourNumbers colours;
    if (picture.width != 2 * PICTURE_WIDTH || picture.height != 2 * PICTURE_HEIGHT) {
      ADD_FAILURE() << "openMSX's picture is " << picture.width << " x " << picture.height;
      return colours;
    }
    for (unsigned y = 0; y < PICTURE_HEIGHT; ++y) {
      for (unsigned x = 0; x < PICTURE_WIDTH; ++x) colours.push_back(nearest(rgb_at(picture, 2 * x, 2 * y)));
    }
    return colours;
  }

  static std::uint8_t nearest(const Rgb3& rgb) {
    std::uint8_t best = 1;
    for (std::uint8_t colour = 1; colour < openmsx_palette_.size(); ++colour) {
      if (distance(rgb, openmsx_palette_[colour]) < distance(rgb, openmsx_palette_[best])) best = colour;
    }
    return best;
  }

  // openMSX's RGB for each colour: 16 bars of graphic 1, each a colour on black.
  static void learn_palette() {
    ScreenProgram bars{{0x00, 0xC0, 0x06, 0x80, 0x00, 0x36, 0x07, 0x01}, {}, {}};
    std::string names;
    for (unsigned cell = 0; cell < 768; ++cell) names += static_cast<char>(cell % 32 / 2 * 8);
    std::string colours;
    for (int colour = 0; colour < 16; ++colour) colours += static_cast<char>(colour << 4 | 1);
    bars.blocks = {{0x0000, std::string(0x800, '\xFF')}, {0x1800, names}, {0x2000, colours}, {0x1B00, "\xD0"}};
    TemporaryFolder folder;
    RunResult run = run_on_openmsx(cartridge_of(bars), folder.file("bars.png"));
    RgbPicture picture = read_png(folder.file("bars.png"));
    if (run.status != 0 || picture.width != 2 * PICTURE_WIDTH) return;
    for (unsigned colour = 0; colour < COLOURS; ++colour) {
      openmsx_palette_.push_back(rgb_at(picture, 2 * (ACTIVE_LEFT + colour * 16 + 8), 2 * (ACTIVE_TOP + 100)));
    }
  }

  // Compares the two pictures of the program: every pixel's colour number.
  static void expect_same_picture(const ScreenProgram& program) {
    std::string image = cartridge_of(program);
    // Some 40 T-states for each byte written: 13 KiB in 10 frames.
    RecordedRun run = run_on_msxrun(image, 20);
    ASSERT_EQ(run.ending, "frame 20 at 406EH");
    ColourNumbers ours = msxrun_picture(run), theirs = openmsx_picture(image);
    ASSERT_EQ(ours.size(), theirs.size());
    unsigned wrong = 0;
    std::string first_wrong;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      if (ours[i] == theirs[i]) continue;
      if (++wrong <= 10) {
        first_wrong += " (" + std::to_string(i % PICTURE_WIDTH) + "," + std::to_string(i / PICTURE_WIDTH) +
                       "): " + std::to_string(ours[i]) + " not " + std::to_string(theirs[i]) + ";";
      }
    }
    EXPECT_EQ(wrong, 0u) << "pixels that differ (x,y): msxrun's colour, not openMSX's:" << first_wrong;
  }

  static std::string skip_reason_;
  static std::vector<Rgb3> openmsx_palette_;
};

std::string OpenMsxPicture::skip_reason_;
std::vector<Rgb3> OpenMsxPicture::openmsx_palette_;

TEST_F(OpenMsxPicture, ColoursAreDistinctButZeroAndOne) {
  for (unsigned a = 1; a < COLOURS; ++a) {
    for (unsigned b = 1; b < a; ++b)
      EXPECT_GT(distance(openmsx_palette_[a], openmsx_palette_[b]), 100) << a << " " << b;
  }
}

// The tables of each mode as the BIOS places them (SCREEN 1 to 3), and sprite patterns at 3800H.
constexpr std::uint8_t NAMES_1800H = 0x06, SPRITE_ATTRIBUTES_1B00H = 0x36, SPRITE_PATTERNS_3800H = 0x07;

std::string sprite_patterns() { return varied_bytes(0x800, 7); }

// Text 1 with patterns of its own: 40 columns of 6 pixels between sides of 9 and 7, and the
// border, all in the backdrop; register 7's two colours.
TEST_F(OpenMsxPicture, TextOneMatches) {
  expect_same_picture({{0x00, 0xD0, 0x00, 0x00, 0x01, SPRITE_ATTRIBUTES_1B00H, SPRITE_PATTERNS_3800H, 0x6B},
      {{0x0000, varied_bytes(960, 1)}, {0x0800, varied_bytes(0x800, 2)}, {0x1B00, attributes(0x40, 0x40, 0, 15)}}, {}});
}

// Graphic 1 with 8 x 8 sprites: the list ended by D0H, the early clock, colour 0, the planes'
// order, five on a line (the fifth not shown, a sixth shown where it is the first), sprites
// cut by the edges and coming in from the top.
TEST_F(OpenMsxPicture, GraphicOneWithSmallSpritesMatches) {
  std::string sprites = attributes(0x0F, 10, 1, 15) + attributes(0x0F, 14, 2, 0) + attributes(0x0F, 18, 3, 8) +
                        attributes(0x0F, 40, 4, 9) + attributes(0x0F, 60, 5, 10) + attributes(0x13, 80, 6, 11) +
                        attributes(0xFC, 100, 7, 12) + attributes(0x30, 252, 8, 13) + attributes(0x30, 28, 9, 0x8E) +
                        attributes(0x50, 100, 10, 2) + attributes(0xD0, 0, 0, 0) + attributes(0x60, 100, 11, 3);
  expect_same_picture({{0x00, 0xC0, NAMES_1800H, 0x80, 0x00, SPRITE_ATTRIBUTES_1B00H, SPRITE_PATTERNS_3800H, 0x05},
      {{0x0000, varied_bytes(0x800, 3)}, {0x1800, varied_bytes(768, 4)}, {0x2000, varied_bytes(32, 5)},
          {0x1B00, sprites}, {0x3800, sprite_patterns()}},
      {}});
}

// Graphic 2 with every mask bit set, and 16 x 16 sprites magnified: from the top, at the
// bottom, cut on the left by the early clock, and five large ones on a line.
TEST_F(OpenMsxPicture, GraphicTwoWithMagnifiedLargeSpritesMatches) {
  std::string sprites = attributes(0xF0, 20, 0, 15) + attributes(0xB0, 60, 5, 6) + attributes(0x40, 10, 10, 0x87) +
                        attributes(0x70, 100, 12, 3) + attributes(0x70, 120, 16, 4) + attributes(0x70, 140, 20, 5) +
                        attributes(0x78, 160, 24, 9) + attributes(0x7C, 220, 28, 13) + attributes(0xD0, 0, 0, 0);
  expect_same_picture(
      {{R0_GRAPHIC_2, 0xC3, NAMES_1800H, 0xFF, 0x03, SPRITE_ATTRIBUTES_1B00H, SPRITE_PATTERNS_3800H, 0x0E},
          {{0x0000, varied_bytes(0x1800, 6)}, {0x1800, varied_bytes(768, 7)}, {0x2000, varied_bytes(0x1800, 8)},
              {0x1B00, sprites}, {0x3800, sprite_patterns()}},
          {}});
}

// Graphic 2 under masks: the patterns of the first third for the whole screen (register 4 bits
// 0-1 clear), the colours of the first 2 KiB (register 3 bits 5-6 clear), and 8 x 8 sprites
// magnified.
TEST_F(OpenMsxPicture, GraphicTwoUnderTheMasksMatches) {
  std::string sprites = attributes(0x20, 30, 1, 15) + attributes(0x28, 38, 2, 10) + attributes(0xD0, 0, 0, 0);
  expect_same_picture(
      {{R0_GRAPHIC_2, 0xC1, NAMES_1800H, 0x9F, 0x00, SPRITE_ATTRIBUTES_1B00H, SPRITE_PATTERNS_3800H, 0x07},
          {{0x0000, varied_bytes(0x1800, 9)}, {0x1800, varied_bytes(768, 10)}, {0x2000, varied_bytes(0x1800, 11)},
              {0x1B00, sprites}, {0x3800, sprite_patterns()}},
          {}});
}

// Multicolour, the names as the BIOS sets them, with 16 x 16 sprites (their patterns' low bits
// ignored).
TEST_F(OpenMsxPicture, MulticolourWithLargeSpritesMatches) {
  std::string names;
  for (unsigned cell = 0; cell < 768; ++cell) names += static_cast<char>(cell / 128 * 32 + cell % 32);
  std::string sprites = attributes(0x10, 16, 1, 15) + attributes(0x18, 24, 6, 1) + attributes(0xA8, 200, 11, 0x88) +
                        attributes(0xD0, 0, 0, 0);
  expect_same_picture({{0x00, 0xCA, 0x02, 0x00, 0x00, SPRITE_ATTRIBUTES_1B00H, SPRITE_PATTERNS_3800H, 0x0D},
      {{0x0000, varied_bytes(0x800, 12)}, {0x0800, names}, {0x1B00, sprites}, {0x3800, sprite_patterns()}}, {}});
}

// The screen off: the backdrop alone, sprites and all.
TEST_F(OpenMsxPicture, TheScreenOffMatches) {
  expect_same_picture({{0x00, 0x80, NAMES_1800H, 0x80, 0x00, SPRITE_ATTRIBUTES_1B00H, SPRITE_PATTERNS_3800H, 0x0C},
      {{0x0000, varied_bytes(0x800, 13)}, {0x2000, varied_bytes(32, 14)}, {0x1B00, attributes(0x40, 0x40, 0, 15)},
          {0x3800, sprite_patterns()}},
      {}});
}

// ---- Compared as text ----

// openMSX's lines of screen text, without its own line naming the picture.
std::vector<std::string> screen_lines(const RunResult& run) {
  std::vector<std::string> lines;
  for (const std::string& line : printed_lines(run.out)) {
    if (line.rfind("info: ", 0) != 0) lines.push_back(line);
  }
  return lines;
}

// Text 1 as the BIOS sets it up (INITXT, 40 columns) and CHPUT writes it, the name table put at
// 1800H: the two machines' name tables, as msxrun-openmsx shows them.
TEST_F(OpenMsxPicture, TextByTheBiosHasTheSameNameTable) {
  std::string code = bytes({
                         0x3E, 40,          // 4010 ld   a,40
                         0x32, 0xAE, 0xF3,  //      ld   (0F3AEh),a  ; LINL40
                         0x21, 0x00, 0x18,  //      ld   hl,1800h
                         0x22, 0xB3, 0xF3,  //      ld   (0F3B3h),hl ; TXTNAM
                         0xCD, 0x6C, 0x00,  //      call 006Ch       ; INITXT
                         0x21, 0x2D, 0x40,  //      ld   hl,402Dh
                         0x7E, 0xB7,        // 4021 ld   a,(hl) / or a
                         0x28, 0x06,        //      jr   z,402Bh
                         0xCD, 0xA2, 0x00,  //      call 00A2h       ; CHPUT
                         0x23,              //      inc  hl
                         0x18, 0xF6,        //      jr   4021h
                         0x18, 0xFE,        // 402B jr   $
                     }) +
                     "Hello from a picture test!\r\n\tTAB\tand\ttabs\r\nA line long enough to wrap past the fortieth "
                     "column of the screen.\r\n\x01\x41 graphic, \x1BY"
                     "\x2A\x30"
                     "ESC Y at row 10" +
                     std::string(1, '\0');
  std::string image = cartridge(0x4000, 0x4010, code);
  RecordedRun run = run_on_msxrun(image, 5);
  ASSERT_EQ(run.ending, "frame 5 at 402BH");
  RunResult openmsx = run_on_openmsx(image, "");
  ASSERT_EQ(openmsx.status, 0) << openmsx.err;
  EXPECT_EQ(as_openmsx_shows(run.screen), screen_lines(openmsx));
}

// The status bits as a program reads them at each frame (the BIOS's interrupt routine reads the
// status and keeps it in STATFL): the fifth sprite on the first line that has one, from the
// top, or the plane that ended the list; collisions, by pixels that show, of the first four on a
// line, whatever their colours; in text mode and with the screen off, the status as it was.
TEST_F(OpenMsxPicture, TheSpriteStatusBitsMatch) {
  auto table = [](const std::string& sprites) { return sprites + std::string(128 - sprites.size(), '\xD1'); };
  auto row_of_five = [](int y, int plane_x) {
    std::string sprites;
    for (int i = 0; i < 5; ++i) sprites += attributes(y, i * plane_x, 0, 15);
    return sprites;
  };
  const std::uint8_t on = 0x60;  // the screen and the frame interrupt on
  std::string end = attributes(0xD0, 0, 0, 0);
  std::vector<std::pair<const char*, SpriteCase>> cases = {
      {"D0H at plane 0", {on, table(end)}},
      {"D0H at plane 3",
          {on, table(attributes(10, 0, 0, 1) + attributes(40, 0, 0, 1) + attributes(70, 0, 0, 1) + end)}},
      {"no D0H", {on, table("")}},
      {"five on a line", {on, table(row_of_five(10, 20) + attributes(10, 200, 0, 15) + end)}},
      {"five on line 192", {on, table(row_of_five(191, 20) + end)}},
      {"five below it", {on, table(row_of_five(192, 20) + end)}},
      {"five from the top", {on, table(row_of_five(0xF8, 20) + end)}},
      {"the first line of five from the top",
          {on, table(row_of_five(60, 20).substr(0, 16) + row_of_five(20, 20).substr(0, 16) + attributes(60, 90, 0, 1) +
                     attributes(20, 90, 0, 1) + end)}},
      {"overlapping", {on, table(attributes(30, 0, 0, 15) + attributes(30, 7, 0, 15) + end)}},
      {"overlapping, colour 0", {on, table(attributes(30, 0, 0, 0) + attributes(30, 7, 0, 0) + end)}},
      {"side by side", {on, table(attributes(30, 0, 0, 15) + attributes(30, 8, 0, 15) + end)}},
      {"empty pixels", {on, table(attributes(30, 0, 1, 15) + attributes(30, 1, 1, 15) + end)}},
      {"the fifth over the first", {on, table(row_of_five(30, 40).substr(0, 16) + attributes(30, 4, 0, 15) + end)}},
      {"out on the left", {on, table(attributes(30, 0, 0, 0x8F) + attributes(30, 4, 0, 0x8F) + end)}},
      {"out on the right", {on, table(attributes(30, 255, 1, 15) + attributes(30, 248, 0, 15) + end)}},
      {"overlapping on line 192", {on, table(attributes(191, 0, 0, 15) + attributes(191, 4, 0, 15) + end)}},
      {"magnified", {on | R1_MAGNIFIED_SPRITES, table(attributes(30, 0, 0, 15) + attributes(30, 12, 0, 15) + end)}},
      {"large", {on | R1_LARGE_SPRITES, table(attributes(30, 0, 0, 15) + attributes(30, 12, 0, 15) + end)}},
      {"set up for text mode", {on, table(attributes(10, 0, 0, 1) + attributes(40, 0, 0, 1) + end)}},
      {"text mode", {on | R1_TEXT, table(row_of_five(10, 4) + end)}},
      {"set up for the screen off", {on, table(attributes(10, 0, 0, 1) + end)}},
      {"the screen off", {0x20, table(row_of_five(10, 4) + end)}},
  };
  ScreenProgram program{{0x00, on, NAMES_1800H, 0x80, 0x00, SPRITE_ATTRIBUTES_1B00H, SPRITE_PATTERNS_3800H, 0x04},
      {{0x1800, std::string(768, ' ')}, {0x3800, std::string(8, '\xFF') + '\x01' + std::string(31, '\0')}}, {}};
  for (const auto& named : cases) program.cases.push_back(named.second);
  std::string image = cartridge_of(program);
  RecordedRun run = run_on_msxrun(image, 3 * cases.size() + 10);
  ASSERT_EQ(run.ending, "frame " + std::to_string(3 * cases.size() + 10) + " at 406EH");
  RunResult openmsx = run_on_openmsx(image, "");
  ASSERT_EQ(openmsx.status, 0) << openmsx.err;
  std::vector<std::string> ours = as_openmsx_shows(run.screen), theirs = screen_lines(openmsx);
  ASSERT_EQ(ours.size(), cases.size());
  ASSERT_EQ(theirs.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << cases[i].first;
}

}  // namespace
