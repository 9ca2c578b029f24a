// Where C-BIOS and msxrun's own BIOS could differ, the same program on both: a cartridge that
// prints through CHPUT every control code, escape sequence and edge the BIOS knows, in SCREEN 0
// of WIDTH 39 and SCREEN 1 of WIDTH 29, then writes the cursor (CSRY, CSRX) and what CHSNS
// answers (A and the flags) as hexadecimal into the last row itself, and rests. msxrun's screen
// (-s) and openMSX's with C-BIOS (msxrun-openmsx) must show the same text. Skipped where pasmo,
// openMSX or C-BIOS is missing (Debian packages pasmo, openmsx, openmsx-data and cbios).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_and_folders.h"
#include "recorded_run.h"
#include "running_programs.h"

namespace {

const std::string MSXRUN_PROGRAM = MSXRUN_PATH;
const std::string OPENMSX_RUNNER = source_path("msx_runner/msxrun-openmsx");

// The cartridge: WIDTH and the mode set by the BIOS, the text printed, the cursor and CHSNS
// written as "CSRY CSRX A F" into row 24's name table, then JR $.
std::string cartridge_source(int mode, int width, const std::string& text) {
  return std::string(mode == 0 ? "LINL EQU 0F3AEh\nSETMODE EQU 006Ch\nROW24 EQU 0000h+23*40\n"
                               : "LINL EQU 0F3AFh\nSETMODE EQU 006Fh\nROW24 EQU 1800h+23*32\n") +
         "WIDTH EQU " + std::to_string(width) + "\n" + R"(
CHPUT EQU 00A2h
CHSNS EQU 009Ch
WRTVRM EQU 004Dh
CSRY EQU 0F3DCh
SAVED EQU 0C000h
	org 4000h
	db "AB"
	dw init
	ds 12
init:	ld a,WIDTH
	ld (LINL),a
	call SETMODE
	ld hl,text
print:	ld a,(hl)
	or a
	jr z,printed
	call CHPUT
	inc hl
	jr print
printed: ld a,(CSRY)
	ld (SAVED),a
	ld a,(CSRY+1)
	ld (SAVED+1),a
	call CHSNS
	push af
	pop bc
	ld a,b
	ld (SAVED+2),a
	ld a,c
	ld (SAVED+3),a
	ld hl,ROW24
	ld de,SAVED
	ld b,4
hex:	ld a,(de)
	rrca
	rrca
	rrca
	rrca
	call digit
	ld a,(de)
	call digit
	inc hl
	inc de
	djnz hex
	jr $
digit:	and 0Fh
	add a,'0'
	cp '9'+1
	jr c,put
	add a,7
put:	call WRTVRM
	inc hl
	ret
text:	db )" +
         text + R"(,0
	end
)";
}

// The bytes printed, as pasmo's db operands: rows of text and the codes around them.
const std::string CONTROL_SET =
    // a line, TAB to the columns after multiples of eight, BS that does not erase
    R"("Hello",13,10,"A",9,"B",9,"C",13,10,"ABC",8,8,"X",13,10,)"
    // the graphic header before a character code and before another byte; the bell, and codes
    // that do nothing
    R"(1,41h,1,60h,1,1,"A",7,2,3,4,5,6,14,15,16,17,18,19,20,21,22,23,24,25,26,13,10,)"
    // DEL under the cursor and at column 1; 1CH-1FH at and away from the edges
    R"("DEL",8,127,13,127,10,"U",30,30,"D",31,"R",28,28,"L",29,29,"*",13,10,)"
    // ESC Y to the end of row 6: the wrap at once; ESC Y to the last cell: the scroll at once
    R"(27,"Y",25h,1Fh+WIDTH-1,"XYZ",27,"Y",37h,1Fh+WIDTH-1,"PQR",)"
    // ESC A-D at the edges, ESC H, ESC K and ESC l, ESC L and ESC M, ESC x and y with their
    // byte, ESC with any other letter
    R"(27,"H",27,"A",27,"D","h",27,"Y",28h,20h,"Line 9 to cut",27,"Y",28h,25h,27,"K",)"
    R"(27,"Y",29h,20h,"Line 10 gone",27,"l","Line 10 new",27,"Y",2Ah,20h,"Line 11",)"
    R"(27,"Y",2Ah,20h,27,"L","Inserted",27,"Y",2Dh,20h,27,"M",27,"x","5",27,"y","4",27,"Z","z",)"
    // LF at the last row scrolls, keeping the column; 0BH home
    R"(27,"Y",36h,30h,"e",10,"f",11,"home")";

class ChputOnOpenMsx : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    if (!command_exists("pasmo")) GTEST_SKIP() << "pasmo (Debian package pasmo) is not installed";
    RunResult check = run_command({"sh", OPENMSX_RUNNER, "--check"});
    if (check.status == 77) GTEST_SKIP() << check.err;
    ASSERT_EQ(check.status, 0) << check.err;
    options_.directory = folder_.path();
  }
  TemporaryFolder folder_;
  RunOptions options_;
};

TEST_P(ChputOnOpenMsx, TheScreenAndTheCursorAreTheSameAsCBiosMakesThem) {
  auto [mode, width] = GetParam();
  write_file(folder_.file("screen.asm"), cartridge_source(mode, width, CONTROL_SET));
  RunResult assembled = run_command({"pasmo", "--nocase", "screen.asm", "screen.bin"}, options_);
  ASSERT_EQ(assembled.status, 0) << assembled.err;
  std::string image = read_file(folder_.file("screen.bin"));
  image.resize(0x4000, '\xFF');
  write_file(folder_.file("screen.rom"), image);

  RunResult msxrun = run_command({MSXRUN_PROGRAM, "-s", "screen.txt", "rom", "screen.rom"}, options_);
  ASSERT_EQ(msxrun.status, 0) << msxrun.err;
  RunResult openmsx = run_command({"sh", OPENMSX_RUNNER, "cart", "screen.rom"}, options_);
  ASSERT_EQ(openmsx.status, 0) << openmsx.err;
  EXPECT_EQ(as_openmsx_shows(read_file(folder_.file("screen.txt"))), printed_lines(openmsx.out));
}

INSTANTIATE_TEST_SUITE_P(Screens, ChputOnOpenMsx, ::testing::Values(std::pair{0, 39}, std::pair{1, 29}),
    [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
      return "Screen" + std::to_string(info.param.first) + "Width" + std::to_string(info.param.second);
    });

}  // namespace
