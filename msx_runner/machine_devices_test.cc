// The machine's time and devices: frames and the frame interrupt with the BIOS's interrupt
// routine and its hooks, the ports of an MSX1 and those it has not, the slots, the BIOS as a
// .COM program reaches it, memory nothing was loaded to, and the limits of each kind of file.
#include <gtest/gtest.h>

#include <string>

#include "msx_machine.h"
#include "recorded_run.h"
#include "z80_code.h"

namespace {

using namespace toolset::msxrun;

// ---- Frames ----

// ld b,5 / halt / djnz -3 / ld a,(JIFFY) / call CHPUT / ret: five frames waited for.
const std::string FIVE_HALTS = bytes({0x06, 0x05, 0x76, 0x10, 0xFD, 0x3A, 0x9E, 0xFC, 0xCD, 0xA2, 0x00, 0xC9});

TEST(Z80Frames, AHaltWaitsForTheNextFrameAndTheInterruptRoutineCountsIt) {
  RecordedRun run = run_bload_file(bload(0xC000, 0xC000, FIVE_HALTS));
  EXPECT_EQ(run.ending, "");
  EXPECT_EQ(run.printed, "\x05");
  EXPECT_EQ(run.end.frames, 5u);
}

TEST(Z80Frames, AHaltThatNoInterruptEndsIsNamedWithItsReason) {
  struct {
    const char* what;
    std::string code;
    std::string ending;
  } cases[] = {
      {"interrupts off", bytes({0xF3, 0x76}), "HALT at C001H"},  // di / halt
      // ld bc,0181h: register 1 written without its interrupt bit / call WRTVDP / halt
      {"the chip's interrupt off", bytes({0x01, 0x01, 0x81, 0xCD, 0x47, 0x00, 0x76}),
          "HALT at C006H, the chip's interrupt off"},
  };
  for (const auto& c : cases) {
    RecordedRun run = run_bload_file(bload(0xC000, 0xC000, c.code));
    EXPECT_EQ(run.ending, c.ending) << c.what;
  }
}

TEST(Z80Frames, TheHooksAreCalledWithTheStatusAndTheRegistersAreKept) {
  // C000 ld   a,0C3h / ld (0FD9Fh),a / ld hl,0C100h / ld (0FDA0h),hl   ; H.TIMI: jp 0C100h
  // C00B ld   b,'B' / halt / ld a,b / call CHPUT                         ; B kept through the hook
  // C013 ld   a,(0C200h) / call CHPUT / ret                              ; what the hook was given
  // C100 ld   (0C200h),a / ld b,0 / ret
  std::string main = bytes({0x3E, 0xC3, 0x32, 0x9F, 0xFD, 0x21, 0x00, 0xC1, 0x22, 0xA0, 0xFD, 0x06, 'B', 0x76, 0x78,
      0xCD, 0xA2, 0x00, 0x3A, 0x00, 0xC2, 0xCD, 0xA2, 0x00, 0xC9});
  std::string code = main + std::string(0x100 - main.size(), '\0') + bytes({0x32, 0x00, 0xC2, 0x06, 0x00, 0xC9});
  RecordedRun run = run_bload_file(bload(0xC000, 0xC000, code));
  EXPECT_EQ(run.ending, "");
  EXPECT_EQ(run.printed, "B\x80");
}

TEST(Z80Frames, TheFramesAskedForEndTheRunAsPlanned) {
  RunConditions conditions;
  conditions.frame_limit = 3;
  struct {
    const char* what;
    RecordedRun run;
  } cases[] = {
      // ei / jr $: a program that waits for its interrupts
      {"a BLOAD program", run_file(MachineKind::BASIC, bload(0xC000, 0xC000, bytes({0xFB, 0x18, 0xFE})), conditions)},
      // a cartridge's jump to itself is no rest while frames are asked for
      {"a cartridge", run_file(MachineKind::ROM, cartridge(0x4000, 0x4010, bytes({0x18, 0xFE})), conditions)},
      // CHGET once the input has ended waits on for the frames
      {"a key waited for", run_file(MachineKind::BASIC, bload(0xC000, 0xC000, bytes({0xCD, 0x9F, 0x00})), conditions)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.run.end.ending, Ending::FRAME_LIMIT) << c.what << ": " << c.run.ending;
    EXPECT_EQ(c.run.end.frames, 3u) << c.what;
  }
}

TEST(Z80Frames, AFrameIs262LinesOr313OnTheFiftyHertzMachine) {
  // inc hl / jr -3: 6 and 12 T-states, each with the MSX's wait on the opcode fetch; the first
  // frame ends after the instruction that reaches its length.
  std::string loop = bload(0xC000, 0xC000, bytes({0x23, 0x18, 0xFD}));
  for (unsigned lines : {262u, 313u}) {
    unsigned steps = 0;
    for (unsigned t_states = 0; t_states < lines * 228; ++steps) t_states += steps % 2 == 0 ? 6 + 1 : 12 + 1;
    RunConditions conditions;
    conditions.frame_limit = 1;
    conditions.frame_length = lines == 262 ? FRAME_60_HZ : FRAME_50_HZ;
    RecordedRun run = run_file(MachineKind::BASIC, loop, conditions);
    EXPECT_EQ(run.end.steps, steps) << lines << " lines";
  }
}

// ---- Ports ----

// Code that writes the bytes to the port, each with ld a,n / out (n),a.
std::string out(int port, std::initializer_list<int> values) {
  std::string code;
  for (int value : values) code += bytes({0x3E, value, 0xD3, port});
  return code;
}

TEST(Z80Ports, TextWrittenThroughTheVideoChipsPortsIsOnTheScreen) {
  // The name table of SCREEN 0 at 0000H: the address set for writing, then two characters.
  RecordedRun run = run_bload_file(bload(0xC000, 0xC000, out(0x99, {0x00, 0x40}) + out(0x98, {'H', 'i'}) + "\xC9"));
  EXPECT_EQ(run.ending, "");
  EXPECT_EQ(run.screen.substr(0, run.screen.find('\n')), "Hi");
}

TEST(Z80Ports, ThePortsOfAnMsx1AnswerAsTheMachineHasThem) {
  // in a,(n) / call CHPUT for each port read, after the writes.
  auto read_and_print = [](int port) { return bytes({0xDB, port, 0xCD, 0xA2, 0x00}); };
  struct {
    const char* what;
    std::string code;
    std::string printed;
  } cases[] = {
      {"the slot register: the BIOS in slot 0, RAM in slot 3", read_and_print(0xA8), "\xFC"},
      {"the slot register takes the slots the pages have", out(0xA8, {0xFC}) + read_and_print(0xA8), "\xFC"},
      {"the keyboard: no key pressed", out(0xAA, {0x08}) + read_and_print(0xA9), "\xFF"},
      {"the keyboard's interface keeps what it was given", out(0xAA, {0x4A}) + read_and_print(0xAA), "\x4A"},
      {"the sound chip keeps its registers", out(0xA0, {0x08}) + out(0xA1, {0x0F}) + read_and_print(0xA2), "\x0F"},
      {"the joystick lines are idle", out(0xA0, {0x0E}) + read_and_print(0xA2), "\xFF"},
  };
  for (const auto& c : cases) {
    RecordedRun run = run_bload_file(bload(0xC000, 0xC000, c.code + "\xC9"));
    EXPECT_EQ(run.ending, "") << c.what;
    EXPECT_EQ(run.printed, c.printed) << c.what;
  }
}

TEST(Z80Ports, APortTheMachineHasNotEndsTheRunNamingItsDevice) {
  struct {
    const char* what;
    std::string code;
    std::string ending;
  } cases[] = {
      {"a device of MSX computers written", out(0x7C, {0x00}), "out 7CH at C002H (MSX-MUSIC sound chip (YM2413))"},
      {"a device of MSX computers read", bytes({0xDB, 0xB5}), "in B5H at C000H (real-time clock of MSX2)"},
      {"a port no device has", bytes({0xDB, 0x10}), "in 10H at C000H"},
      {"a write to a port that only reads", out(0xA2, {0x00}), "out A2H at C002H (sound chip (AY-3-8910))"},
      // ld bc,0A8h / ld a,0FFh / out (c),a: the port in C, B above it
      {"a port named through C", bytes({0x01, 0xA5, 0x12, 0x3E, 0x00, 0xED, 0x79}),
          "out A5H at C005H (PCM of the MSX turbo R)"},
      {"the slot register selecting RAM for the BIOS's page", out(0xA8, {0xFF}), "port A8H slot 3 page 0000H"},
  };
  for (const auto& c : cases) {
    RecordedRun run = run_bload_file(bload(0xC000, 0xC000, c.code + "\xC9"));
    EXPECT_EQ(run.ending, c.ending) << c.what;
  }
}

// ---- The BIOS from MSX-DOS ----

TEST(Z80MsxDos, AComProgramReachesTheBiosThroughCalsltAndCallf) {
  struct {
    const char* what;
    std::string code;
    std::string printed;
    std::string ending;
  } cases[] = {
      // ld a,'C' / ld iy,0000h / ld ix,00A2h / call 001Ch / ret
      {"CALSLT with the main ROM's slot",
          bytes({0x3E, 'C', 0xFD, 0x21, 0x00, 0x00, 0xDD, 0x21, 0xA2, 0x00, 0xCD, 0x1C, 0x00, 0xC9}), "C", ""},
      // ld a,'F' / rst 30h / db 0 / dw 00A2h / ret
      {"CALLF with the main ROM's slot", bytes({0x3E, 'F', 0xF7, 0x00, 0xA2, 0x00, 0xC9}), "F", ""},
      // ld a,(0FCC1h) / add a,'0' / ld e,a / ld c,2 / call 5 / ret: the main ROM's slot in EXPTBL
      {"EXPTBL names the main ROM's slot",
          bytes({0x3A, 0xC1, 0xFC, 0xC6, '0', 0x5F, 0x0E, 0x02, 0xCD, 0x05, 0x00, 0xC9}), "0", ""},
      {"CALSLT of an entry the machine does not serve",
          bytes({0xFD, 0x21, 0x00, 0x00, 0xDD, 0x21, 0x41, 0x01, 0xCD, 0x1C, 0x00, 0xC9}), "",
          "unserved BIOS call 0141H (SNSMAT)"},
      {"CALSLT into a slot the page has not",
          bytes({0xFD, 0x21, 0x00, 0x01, 0xDD, 0x21, 0x10, 0x40, 0xCD, 0x1C, 0x00, 0xC9}), "",
          "CALSLT slot 01H page 4000H"},
      {"a BIOS entry called directly", bytes({0x3E, 'x', 0xCD, 0xA2, 0x00, 0xC9}), "",
          "BIOS entry 00A2H (CHPUT) called from a .COM"},
  };
  for (const auto& c : cases) {
    RecordedRun run = run_com_file(c.code);
    EXPECT_EQ(run.printed, c.printed) << c.what;
    EXPECT_EQ(run.ending, c.ending) << c.what;
  }
}

TEST(Z80Bios, OutdoIsReachedThroughRst18) {
  RecordedRun run = run_bload_file(bload(0xC000, 0xC000, bytes({0x3E, 'O', 0xDF, 0xC9})));  // ld a,'O' / rst 18h / ret
  EXPECT_EQ(run.printed, "O");
  EXPECT_EQ(run.ending, "");
}

// ---- Memory nothing was loaded to ----

TEST(Z80Memory, NoInstructionRunsWhereNothingWasLoadedOrWritten) {
  struct {
    const char* what;
    RecordedRun run;
    std::string ending;
  } cases[] = {
      {"a .COM program that runs off its end", run_com_file(bytes({0x00})),
          "ran into memory nothing was loaded to, at 0101H"},
      {"a BLOAD file run as a .COM program", run_com_file(bload(0xC000, 0xC000, bytes({0xC9}))),
          ".COM file looks like a BLOAD file"},
      {"a cartridge run as a .COM program", run_com_file(cartridge(0x4000, 0x4010, bytes({0xC9}))),
          ".COM file looks like a cartridge"},
      {"the empty part of an 8 KiB cartridge's page",
          run_rom_file(cartridge(0x2000, 0x4010, bytes({0xC3, 0x00, 0x60}))),
          "ran into memory nothing was loaded to, at 6000H"},
      // ld hl,0D000h / ld (hl),0C9h / jp (hl): code written by the program runs
      {"code the program wrote", run_bload_file(bload(0xC000, 0xC000, bytes({0x21, 0x00, 0xD0, 0x36, 0xC9, 0xE9}))),
          ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run.ending, c.ending) << c.what;
}

// ---- The limits of each kind of file ----

TEST(Z80FileLimits, EachKindTakesFilesUpToItsLimitsExactly) {
  std::string com_area(0xFD06, '\0');
  struct {
    const char* what;
    RecordedRun run;
    std::string refusal;  // "" when the file is taken
  } cases[] = {
      {"a BLOAD file of its header alone", run_bload_file(bload(0xC000, 0xC000, "")), ""},
      {"a BLOAD file loaded at 4000H", run_bload_file(bload(0x4000, 0x4000, bytes({0xC9}))), ""},
      {"a BLOAD file loaded at 3FFFH", run_bload_file(bload(0x3FFF, 0x4000, bytes({0xC9, 0xC9}))),
          "BLOAD file loads in the BIOS: 3FFFH"},
      {"a .COM file of FD06H bytes", run_com_file(com_area), ""},
      {"a .COM file of FD07H bytes", run_com_file(com_area + '\0'), ".COM file too large: 64775 bytes"},
      {"an empty .COM file", run_com_file(""), "empty .COM file"},
      {"a cartridge beginning AX", run_rom_file("AX" + cartridge(0x4000, 0x4010, "").substr(2)),
          "not a cartridge: begins with 5841H"},
      {"16 KiB with INIT 8000H", run_rom_file(cartridge(0x4000, 0x8000, "")), ""},
      {"16 KiB with INIT 7FFFH", run_rom_file(cartridge(0x4000, 0x7FFF, "")), ""},
      {"16 KiB with INIT C000H", run_rom_file(cartridge(0x4000, 0xC000, "")), "cartridge INIT outside: C000H"},
      {"8 KiB with INIT 5FFFH", run_rom_file(cartridge(0x2000, 0x5FFF, "")), ""},
      {"8 KiB with INIT 6010H", run_rom_file(cartridge(0x2000, 0x6010, "")), "cartridge INIT outside: 6010H"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.run.check.fault == FileFault::NONE ? "" : c.run.ending, c.refusal) << c.what;
  }
}

// ---- The BDOS at the edges ----

TEST(Z80MsxDos, DirectConsoleInputWithNoKeyGivesZeroInAAndL) {
  // ld l,55h / ld c,6 / ld e,0FFh / call 5 / ld a,l / add a,'0' / ld e,a / ld c,2 / call 5 / ret
  RecordedRun run = run_com_file(bytes({0x2E, 0x55, 0x0E, 0x06, 0x1E, 0xFF, 0xCD, 0x05, 0x00, 0x7D, 0xC6, '0', 0x5F,
      0x0E, 0x02, 0xCD, 0x05, 0x00, 0xC9}));
  EXPECT_EQ(run.printed, "0");
}

TEST(Z80MsxDos, ALimitFallingInsideAPrintedTextLetsTheTextOutWholeAndEndsAfterTheCall) {
  // 0100 ld de,0109h / ld c,9 / call 5 / ret / db "ten chars!$"
  std::string code = bytes({0x11, 0x09, 0x01, 0x0E, 0x09, 0xCD, 0x05, 0x00, 0xC9}) + "ten chars!$";
  RecordedRun run = run_com_file(code, "", 4);
  EXPECT_EQ(run.printed, "ten chars!");
  EXPECT_EQ(run.ending, "no end after 4 steps, at 0108H");
  EXPECT_EQ(run.end.steps, 4u);
}

}  // namespace
