// What CHPUT does to the screen and the cursor, as C-BIOS does it on openMSX: the control set,
// the escape sequences, the graphic header, wrapping and scrolling, in SCREEN 0 and SCREEN 1 of
// the widths programs use; and what of it reaches standard output.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "recorded_run.h"
#include "work_area.h"
#include "z80_code.h"

namespace {

using namespace toolset::msxrun;

constexpr int INITXT = 0x006C, INIT32 = 0x006F, POSIT = 0x00C6, CHPUT = 0x00A2;

struct Screen {
  int mode;   // 0 or 1
  int width;  // LINL40 or LINL32
};

// A program that sets the screen up with the width, puts the cursor at (row, column), prints the
// bytes through CHPUT and returns.
std::string printing(Screen screen, int row, int column, const std::string& text) {
  int width_address = screen.mode == 0 ? LINL40 : LINL32;
  std::string code = bytes({0x3E, screen.width, 0x32, width_address & 0xFF, width_address >> 8,  // ld (LINLxx),a
      0xCD, screen.mode == 0 ? INITXT : INIT32, 0x00,                                            // call INITxx
      0x21, row, column, 0xCD, POSIT, 0x00});  // ld hl,column*256+row / call POSIT
  for (char byte : text) code += bytes({0x3E, static_cast<std::uint8_t>(byte), 0xCD, CHPUT, 0x00});
  return bload(0xC000, 0xC000, code + "\xC9");
}

std::vector<std::string> rows_of(const std::string& screen) {
  std::vector<std::string> rows;
  for (std::size_t start = 0, end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(screen.substr(start, end - start));
  }
  return rows;
}

struct ChputCase {
  const char* what;
  Screen screen;
  int row, column;
  std::string text;
  std::vector<std::pair<int, std::string>> rows;  // rows (from 1) and what they hold
  int csry, csrx;
};

const Screen S0_W39{0, 39}, S0_W40{0, 40}, S1_W29{1, 29}, S1_W32{1, 32};
const std::string ESC = "\x1B";

const ChputCase CHPUT_CASES[] = {
    {"the margin centres a width of 39 in 40 columns", S0_W39, 1, 1, "Hi", {{1, " Hi"}}, 1, 3},
    {"no margin at the width of 40", S0_W40, 1, 1, "Hi", {{1, "Hi"}}, 1, 3},
    {"a margin of two at the width of 29 in 32 columns", S1_W29, 1, 1, "Hi", {{1, "  Hi"}}, 1, 3},
    {"no margin at the width of 32", S1_W32, 1, 1, "Hi", {{1, "Hi"}}, 1, 3},
    {"TAB writes spaces to the column after a multiple of eight", S0_W39, 1, 1, "A\tB\tC", {{1, " A       B       C"}},
        1, 18},
    {"the wrap comes at once after the last column", S0_W39, 5, 38, "XYZ",
        {{5, std::string(38, ' ') + "XY"}, {6, " Z"}}, 6, 2},
    {"the last cell of the last row scrolls at once", S0_W39, 24, 38, "XYZ",
        {{23, std::string(38, ' ') + "XY"}, {24, " Z"}}, 24, 2},
    {"BS does not erase", S0_W39, 1, 1, "ABC\b\bX", {{1, " AXC"}}, 1, 3},
    {"BS at column 1 goes to the end of the row above", S0_W39, 2, 1, "\b", {}, 1, 39},
    {"BS at home stays", S0_W39, 1, 1, "\b\x1D", {}, 1, 1},
    {"DEL blanks the cell under the cursor", S0_W39, 1, 1, "ABC\b\x7F", {{1, " AB"}}, 1, 3},
    {"DEL at column 1 does nothing", S0_W39, 1, 1, "AB\r\x7F", {{1, " AB"}}, 1, 1},
    {"0BH goes home, CR to column 1, LF a row down", S0_W39, 3, 5, "\r\n\x0B", {}, 1, 1},
    {"LF keeps the column", S0_W39, 3, 5, "\n", {}, 4, 5},
    {"LF at the last row scrolls", S0_W39, 24, 1, "A\n\rB", {{23, " A"}, {24, " B"}}, 24, 2},
    {"0CH clears and goes home", S0_W39, 5, 5, "AB\x0C", {{5, ""}}, 1, 1},
    {"1CH moves right and on to the next row", S0_W39, 1, 39, "\x1C", {}, 2, 1},
    {"1CH at the last cell of the screen stays", S0_W39, 24, 39, "\x1C", {}, 24, 39},
    {"1EH at the top and 1FH at the bottom stay", S0_W39, 1, 4, "\x1E\x1F\x1F", {}, 3, 4},
    {"1FH at the bottom does not scroll", S0_W39, 24, 4, "A\x1F", {{24, "    A"}}, 24, 5},
    {"the bell and the codes without a meaning do nothing", S0_W39, 1, 1,
        std::string("A\x00\x02\x03\x04\x05\x06\x07\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A"
                    "B",
            22),
        {{1, " AB"}}, 1, 3},
    {"01H and 41H print character 01H", S0_W39, 1, 1, "\x01\x41", {{1, " \\x01"}}, 1, 2},
    {"01H before another byte is dropped", S0_W39, 1, 1,
        "\x01`\x01\x01"
        "A",
        {{1, " `A"}}, 1, 3},
    {"ESC Y places the cursor at row and column 1FH below the bytes", S0_W39, 1, 1, ESC + "Y%)Q", {{6, "          Q"}},
        6, 11},
    {"ESC A, B, C and D stop at the edges", S0_W39, 1, 1, ESC + "A" + ESC + "D" + ESC + "B" + ESC + "C", {}, 2, 2},
    {"ESC E clears, ESC H goes home", S0_W39, 3, 3, "AB" + ESC + "E" + ESC + "H", {{3, ""}}, 1, 1},
    {"ESC K blanks to the end of the row, ESC J to the end of the screen", S0_W39, 1, 1,
        "ABCD\r\nEFGH\r\nIJKL" + ESC + "Y  " + ESC + "K" + ESC + "Y! " + ESC + "J", {{1, ""}, {2, ""}, {3, ""}}, 2, 1},
    {"ESC l blanks the row and goes to its column 1", S0_W39, 1, 1, "ABC" + ESC + "l", {{1, ""}}, 1, 1},
    {"ESC L inserts a row, ESC M deletes one", S0_W39, 1, 1,
        "A\r\nB\r\nC" + ESC + "Y! " + ESC + "L" + ESC + "Y  " + ESC + "M", {{1, ""}, {2, " B"}, {3, " C"}}, 1, 1},
    {"ESC x and ESC y take one byte more, any other letter none", S0_W39, 1, 1, ESC + "x5" + ESC + "y4" + ESC + "ZA",
        {{1, " A"}}, 1, 2},
};

TEST(Chput, MovesTheCursorAndWritesTheScreenAsTheBiosDoes) {
  for (const ChputCase& c : CHPUT_CASES) {
    RecordedRun run = run_bload_file(printing(c.screen, c.row, c.column, c.text));
    ASSERT_EQ(run.ending, "") << c.what;
    std::vector<std::string> rows = rows_of(run.screen);
    ASSERT_EQ(rows.size(), 24u) << c.what;
    for (const auto& [row, text] : c.rows) EXPECT_EQ(rows[row - 1], text) << c.what << ", row " << row;
    EXPECT_EQ(run.machine->memory[CSRY], c.csry) << c.what;
    EXPECT_EQ(run.machine->memory[CSRX], c.csrx) << c.what;
  }
}

TEST(Chput, ScrollingMovesOnlyTheWindowAndKeepsTheMargins) {
  // A character in the left margin (column 0 of the name table), then a scroll from the bottom.
  std::string code = bytes({0x21, 0x00, 0x00, 0x3E, '*', 0xCD, 0x4D, 0x00,  // ld hl,0 / ld a,'*' / call WRTVRM
      0x21, 0x18, 0x02, 0xCD, POSIT, 0x00,                                  // ld hl,0218h / call POSIT
      0x3E, 'A', 0xCD, CHPUT, 0x00, 0x3E, 0x0A, 0xCD, CHPUT, 0x00, 0xC9});  // 'A', LF
  RecordedRun run = run_bload_file(bload(0xC000, 0xC000, code));
  std::vector<std::string> rows = rows_of(run.screen);
  EXPECT_EQ(rows[0], "*");
  EXPECT_EQ(rows[22], "  A");
}

TEST(Chput, EscapeSequencesDoNotReachStandardOutputButEverythingElseDoes) {
  RecordedRun run = run_bload_file(printing(S0_W39, 1, 1, "a" + ESC + "Y!!" + ESC + "x5" + ESC + "Ab\x01\x41\x07\r\n"));
  EXPECT_EQ(run.printed, "ab\x01\x41\x07\r\n");
}

TEST(Chput, KeepsTheCursorWhereAProgramPutItOutOfRange) {
  // POSIT does not check; CHPUT writes where the cursor's row and column lead, within video memory.
  RecordedRun run = run_bload_file(printing(S0_W39, 25, 5, "Q\n"));
  EXPECT_EQ(run.machine->memory[CSRY], 25);
  EXPECT_EQ(run.machine->memory[CSRX], 6);
  EXPECT_EQ(run.machine->video.vram[24 * 40 + 1 + 4], 'Q');
}

}  // namespace
