// The machine of msxrun, and the files the tools make run on it: the README's workflow prints
// its greeting on MSX-BASIC and on CP/M, and a jump planted by fennawick, its load address and
// its run address take the Z80 where they should. First, the machine itself.
#include "msx_machine.h"

#include "bdos.h"
#include "bios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "case_names.h"
#include "example_workflow.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "recorded_run.h"
#include "running_programs.h"
#include "text_bytes.h"
#include "tool_files.h"
#include "z80_code.h"

namespace {

using toolset::msxrun::DEFAULT_STEP_LIMIT;

const std::string PRINTED_GREETING = EXAMPLE_GREETING + std::string("\r\n");
const std::string UNSERVED_0038H = "unserved BIOS call 0038H (KEYINT)";

// The first instructions of a run, at most as many as the expected ones.
std::vector<std::uint16_t> first(const RecordedRun& run, std::size_t count) {
  return {run.first_addresses.begin(),
      run.first_addresses.begin() + static_cast<long>(std::min(count, run.first_addresses.size()))};
}

// ---- The machines --------------------------------------------------------------------------

struct MachineCase {
  const char* what;
  RecordedRun (*machine)(std::string_view, std::string_view, unsigned long long);
  std::string file;
  std::string printed;
  std::string error;
};

const MachineCase MACHINE_CASES[] = {
    {"MSX: CHPUT prints A and returns; the return from the run address ends the run", run_bload_file,
        bload(0xC000, 0xC000,
            bytes({0x3E, 'H',      // ld   a,'H'
                0xCD, 0xA2, 0x00,  // call 00A2h   ; CHPUT
                0x3E, 'i',         // ld   a,'i'
                0xCD, 0xA2, 0x00,  // call 00A2h
                0xC9})),           // ret
        "Hi", ""},
    {"MSX: a jump to CHPUT returns to the program's caller", run_bload_file,
        bload(0xC000, 0xC000,
            bytes({0x3E, '!',         // ld a,'!'
                0xC3, 0xA2, 0x00})),  // jp 00A2h
        "!", ""},
    {"MSX: a call to another BIOS address ends the run", run_bload_file,
        bload(0xC000, 0xC000,
            bytes({0x3E, '!',         // ld   a,'!'
                0xCD, 0x05, 0x00})),  // call 0005h
        "", "unserved BIOS call 0005H"},
    {"MSX: a run address below 4000H is a call into the BIOS", run_bload_file, bload(0xC000, 0x0038, bytes({0xC9})), "",
        UNSERVED_0038H},
    {"MSX: the load size does not limit the load", run_bload_file,
        bload_header(0xC000, 1, 0xC000) + bytes({0x3E, 'A', 0xCD, 0xA2, 0x00, 0xC9}),  // ld a,'A' / call 00A2h / ret
        "A", ""},
    {"MSX: data may end at FFFFH", run_bload_file, bload(0xFFFF, 0xFFFF, bytes({0xC9})), "", ""},
    {"MSX: data past FFFFH are refused", run_bload_file, bload(0xFFFF, 0xFFFF, bytes({0xC9, 0x00})), "",
        "BLOAD data past FFFFH: 2 bytes from FFFFH"},
    {"MSX: a file without the identifier byte is refused", run_bload_file,
        "\xFD" + bload(0xC000, 0xC000, bytes({0xC9})).substr(1), "", "not a BLOAD file: begins with FDH"},
    {"MSX: a file shorter than the header is refused", run_bload_file, bload(0xC000, 0xC000, "").substr(0, 6), "",
        "not a BLOAD file: 6 bytes"},
    {"MSX: a program that never ends is stopped", run_bload_file, bload(0xC000, 0xC000, bytes({0x18, 0xFE})),  // jr $
        "", "no end after 10000000 steps, at C000H, a jump to itself"},
    {"MSX: a HALT with interrupts off ends the run, since no interrupt comes", run_bload_file,
        bload(0xC000, 0xC000, bytes({0xF3, 0x76})),  // di / halt
        "", "HALT at C001H"},
    {"CP/M: BDOS functions 2 and 9 print; the return from the program ends the run", run_com_file,
        bytes({0x1E, 'A',      // 0100 ld   e,'A'
            0x0E, 0x02,        // 0102 ld   c,2      ; console output
            0xCD, 0x05, 0x00,  // 0104 call 0005h
            0x11, 0x10, 0x01,  // 0107 ld   de,0110h
            0x0E, 0x09,        // 010A ld   c,9      ; print string
            0xCD, 0x05, 0x00,  // 010C call 0005h
            0xC9,              // 010F ret
            'B', 'C', '$'}),   // 0110 db   "BC$"
        "ABC", ""},
    {"CP/M: BDOS function 0 ends the run", run_com_file,
        bytes({0x0E, 0x00,     // ld   c,0
            0xCD, 0x05, 0x00,  // call 0005h
            0x76}),            // halt           ; never reached
        "", ""},
    {"CP/M: a jump to 0000H ends the run", run_com_file, bytes({0xC3, 0x00, 0x00}), "", ""},
    {"CP/M: the BDOS is also at the address that 0006H holds", run_com_file,
        bytes({0x1E, 'x',      // ld e,'x'
            0x0E, 0x02,        // ld c,2
            0x2A, 0x06, 0x00,  // ld hl,(0006h)
            0xE9}),            // jp (hl)        ; the BDOS returns to the warm boot
        "x", ""},
    {"CP/M: another BDOS function ends the run", run_com_file,
        bytes({0x0E, 0x0F,       // ld   c,15       ; open file
            0xCD, 0x05, 0x00}),  // call 0005h
        "", "unserved BDOS function 0FH (open file)"},
    {"CP/M: a function that neither CP/M nor MSX-DOS 1 has ends the run", run_com_file,
        bytes({0x0E, 0x80,       // ld   c,80h
            0xCD, 0x05, 0x00}),  // call 0005h
        "", "unserved BDOS function 80H"},
    {"CP/M: function 9 needs a \"$\"", run_com_file,
        bytes({0x11, 0x00, 0x02,  // ld   de,0200h
            0x0E, 0x09,           // ld   c,9
            0xCD, 0x05, 0x00}),   // call 0005h
        "", "BDOS function 9 with no $ after 0200H"},
    {"CP/M: a jump into page zero ends the run", run_com_file, bytes({0xC3, 0x38, 0x00}), "",
        "jump to 0038H, outside the program area"},
    {"CP/M: a jump into the system ends the run", run_com_file, bytes({0xC3, 0x00, 0xFF}), "",
        "jump to FF00H, outside the program area"},
    {"CP/M: a file larger than the program area is refused", run_com_file, std::string(0xFD07, '\0'), "",
        ".COM file too large: 64775 bytes"},
};

TEST(Z80Machine, ServesItsSystemCallsAndEndsEveryRun) {
  for (const MachineCase& c : MACHINE_CASES) {
    RecordedRun run = c.machine(c.file, "", DEFAULT_STEP_LIMIT);
    EXPECT_EQ(run.printed, c.printed) << c.what;
    EXPECT_EQ(run.ending, c.error) << c.what;
  }
}

TEST(Z80Machine, TracesTheFirstInstructions) {
  RecordedRun run = run_bload_file(bload(0xC000, 0xC002,
      bytes({0x76, 0x76,         // C000 halt / halt
          0x3E, '*',             // C002 ld   a,'*'
          0xCD, 0xA2, 0x00,      // C004 call 00A2h
          0xC3, 0x00, 0xD0})));  // C007 jp   0D000h
  // Nothing was loaded at D000H: the run ends before its zeros run as NOPs.
  EXPECT_EQ(run.printed, "*");
  EXPECT_EQ(run.ending, "ran into memory nothing was loaded to, at D000H");
  EXPECT_EQ(run.first_addresses, (std::vector<std::uint16_t>{0xC002, 0xC004, 0xC007}));
}

// ---- Files made by the tools ---------------------------------------------------------------

class Z80Files : public ::testing::Test {
 protected:
  void SetUp() override { options_.directory = folder_.path(); }
  RunResult run(const std::string& program, const std::vector<std::string>& arguments) {
    return run_program(program, arguments, options_);
  }
  // Runs fennawicka with the options on a payload and returns the BLOAD file it wrote.
  std::string bload_file_of(const std::string& payload, std::vector<std::string> options) {
    write_file(folder_.file("payload.img"), payload);
    options.insert(options.end(), {"payload.img", "PAYLOAD.BIN"});
    RunResult made = run("fennawicka", options);
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    return read_file(folder_.file("PAYLOAD.BIN"));
  }
  TemporaryFolder folder_;
  RunOptions options_;
};

// The README's road: sorn prepares the source for the target, pasmo assembles it (the shipped
// HEX files, which a test keeps equal to pasmo's output, stand in when pasmo is missing), and
// quilmorea and fennawicka make the file the machine runs.
class Z80Workflow : public Z80Files {
 protected:
  void assemble(const std::string& target) { ASSERT_EQ(make_example_hex(target, options_), ""); }
};

TEST_F(Z80Workflow, TheBloadFilePrintsTheGreetingOnMsxBasic) {
  ASSERT_NO_FATAL_FAILURE(assemble("basic"));
  ASSERT_EQ(run("quilmorea", {"hello_basic.hex"}).status, 0);
  struct {
    std::vector<std::string> options;
    std::vector<std::uint16_t> first;
  } cases[] = {
      {{"-j8104", "hello_basic.bin", "HELLO.BIN"}, {0x8100, 0x8104}},                // the planted jump
      {{"hello_basic.bin", "HELLO.BIN"}, {0x8100, 0x8101, 0x8102, 0x8103, 0x8104}},  // the spare NOPs
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run("fennawicka", c.options).status, 0);
    RecordedRun run = run_bload_file(read_file(folder_.file("HELLO.BIN")));
    EXPECT_EQ(run.printed, PRINTED_GREETING) << c.options[0];
    EXPECT_EQ(run.ending, "") << c.options[0];
    EXPECT_EQ(first(run, c.first.size()), c.first) << c.options[0];
  }
}

TEST_F(Z80Workflow, TheCommandFilePrintsTheGreetingOnCpm) {
  ASSERT_NO_FATAL_FAILURE(assemble("cpm"));
  ASSERT_EQ(run("quilmorea", {"-kCOM", "hello_cpm.hex"}).status, 0);
  RecordedRun run = run_com_file(read_file(folder_.file("hello_cpm.COM")));
  EXPECT_EQ(run.printed, PRINTED_GREETING);
  EXPECT_EQ(run.ending, "");
}

// Payloads for fennawick's -j, -b, -o and -r, each assembled by hand.

// At 8100H: a call that ends the run at once, unless a jump is planted over it.
const std::string CALL_FIRST = bytes({
    0xCD, 0x38, 0x00,  // 8100 call 0038h   ; no BIOS routine there
    0x76,              // 8103 halt
    0x3E, 'J',         // 8104 ld   a,'J'   ; the target of -j8104
    0xCD, 0xA2, 0x00,  // 8106 call 00A2h
    0x3E, 'P',         // 8109 ld   a,'P'
    0xCD, 0xA2, 0x00,  // 810B call 00A2h
    0xC9,              // 810E ret
});

// At 8100H: the same call, then NOPs up to 87F6H, where the C run-time's start-up code would be.
const std::string CALL_FIRST_TO_87F6H = bytes({0xCD, 0x38, 0x00}) + std::string(0x87F6 - 0x8103, '\0') +
                                        bytes({
                                            0x3E, 'B',         // 87F6 ld   a,'B'
                                            0xCD, 0xA2, 0x00,  // 87F8 call 00A2h
                                            0xC9,              // 87FB ret
                                        });

// Assembled for C000H: the text's address is fixed in the code, which starts at C008H.
const std::string ASSEMBLED_FOR_C000H = std::string("Moved\r\n", 8) +  // C000 db "Moved",0dh,0ah,0
                                        bytes({
                                            0x21, 0x00, 0xC0,  // C008 ld   hl,0C000h
                                            0x7E,              // C00B ld   a,(hl)
                                            0xB7,              // C00C or   a
                                            0xC8,              // C00D ret  z
                                            0xCD, 0xA2, 0x00,  // C00E call 00A2h
                                            0x23,              // C011 inc  hl
                                            0x18, 0xF7,        // C012 jr   C00Bh
                                        });

TEST_F(Z80Files, PlantedJumpsAndAddressesTakeTheZ80WhereTheyShould) {
  struct {
    const char* what;
    const std::string& payload;
    std::vector<std::string> options;
    std::string printed;
    std::string error;
    std::vector<std::uint16_t> first;
  } cases[] = {
      {"without a jump the call ends the run", CALL_FIRST, {}, "", UNSERVED_0038H, {0x8100}},
      {"-j jumps over the call to its target and runs on", CALL_FIRST, {"-j8104"}, "JP", "",
          {0x8100, 0x8104, 0x8106, 0x8109, 0x810B, 0x810E}},
      {"-b jumps over the call to 87F6H", CALL_FIRST_TO_87F6H, {"-b"}, "B", "", {0x8100, 0x87F6, 0x87F8, 0x87FB}},
      {"-o and -r load and start a program made for another address", ASSEMBLED_FOR_C000H, {"-oC000", "-rC008"},
          "Moved\r\n", "", {0xC008, 0xC00B, 0xC00C, 0xC00D, 0xC00E, 0xC011, 0xC012, 0xC00B}},
  };
  for (const auto& c : cases) {
    RecordedRun run = run_bload_file(bload_file_of(c.payload, c.options));
    EXPECT_EQ(run.printed, c.printed) << c.what;
    EXPECT_EQ(run.ending, c.error) << c.what;
    EXPECT_EQ(first(run, c.first.size()), c.first) << c.what;
  }
}

// ---- Keys, the console and the work area ---------------------------------------------------

struct KeyCase {
  const char* what;
  RecordedRun (*machine)(std::string_view, std::string_view, unsigned long long);
  std::string file;
  std::string keys;
  std::string printed;
  std::string ending;
};

// call 009Fh / call 00A2h twice, then ret: two keys read and echoed.
const std::string TWO_KEYS = bytes({0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0xC9});
// call 009Ch (CHSNS), then "N" when no key waits (Z set), else "Y".
const std::string KEY_WAITING = bytes({0xCD, 0x9C, 0x00,  // call 009Ch
    0x3E, 'N',                                            // ld   a,'N'
    0x28, 0x02,                                           // jr   z,+2
    0x3E, 'Y',                                            // ld   a,'Y'
    0xCD, 0xA2, 0x00,                                     // call 00A2h
    0xC9});                                               // ret
// BDOS function 10 into a buffer of room 5 at 0200h, then the count as a digit (function 2),
// then one more key with function 1.
const std::string READ_LINE = bytes({0x11, 0x00, 0x02,  // ld   de,0200h
    0x3E, 0x05,                                         // ld   a,5
    0x12,                                               // ld   (de),a
    0x0E, 0x0A,                                         // ld   c,10
    0xCD, 0x05, 0x00,                                   // call 0005h
    0x3A, 0x01, 0x02,                                   // ld   a,(0201h)
    0xC6, '0',                                          // add  a,'0'
    0x5F,                                               // ld   e,a
    0x0E, 0x02,                                         // ld   c,2
    0xCD, 0x05, 0x00,                                   // call 0005h
    0x0E, 0x01,                                         // ld   c,1
    0xCD, 0x05, 0x00,                                   // call 0005h
    0xC9});                                             // ret
// BDOS function C with E = FFH where needed, then A printed with function 2.
std::string bdos_result(int function, int e) {
  return bytes({0x0E, function, 0x1E, e, 0xCD, 0x05, 0x00, 0x5F, 0x0E, 0x02, 0xCD, 0x05, 0x00, 0xC9});
}
// ld a,'R' / call 00A2h / ret
const std::string PRINT_R = bytes({0x3E, 'R', 0xCD, 0xA2, 0x00, 0xC9});

const KeyCase KEY_CASES[] = {
    {"MSX: CHGET takes the keys of the input in order", run_bload_file, bload(0xC000, 0xC000, TWO_KEYS), "xy", "xy",
        ""},
    {"MSX: CHGET after the input's end ends the run", run_bload_file, bload(0xC000, 0xC000, TWO_KEYS), "x", "x",
        "input ended in CHGET"},
    {"MSX: CHSNS sets Z when no key waits", run_bload_file, bload(0xC000, 0xC000, KEY_WAITING), "", "N", ""},
    {"MSX: CHSNS clears Z when a key waits", run_bload_file, bload(0xC000, 0xC000, KEY_WAITING), "k", "Y", ""},
    {"MSX: POSIT sets CSRX and CSRY", run_bload_file,
        bload(0xC000, 0xC000, bytes({0x21, 0x05, 0x03, 0xCD, 0xC6, 0x00}) + print_bytes_at({0xF3DD, 0xF3DC})), "",
        "\x03\x05", ""},
    {"MSX: CHPUT moves the cursor; INIT32 and CLS put it home", run_bload_file,
        bload(0xC000, 0xC000,
            bytes({0x21, 0x05, 0x03, 0xCD, 0xC6, 0x00,  // ld hl,0305h / call POSIT
                0xCD, 0x6F, 0x00,                       // call INIT32
                0x3E, 'A', 0xCD, 0xA2, 0x00}) +         // ld a,'A' / call CHPUT
                print_bytes_at({0xF3DD, 0xF3DC, 0xF3B0, 0xFCAF})),
        "", "A\x02\x01\x1D\x01", ""},
    {"MSX: the work area as C-BIOS has it: LINL40, LINL32, LINLEN, FORCLR, BAKCLR, BDRCLR, EXPTBL, HIMEM",
        run_bload_file,
        bload(0xC000, 0xC000, print_bytes_at({0xF3AE, 0xF3AF, 0xF3B0, 0xF3E9, 0xF3EA, 0xF3EB, 0xFCC1, 0xFC4A, 0xFC4B})),
        "", std::string("\x27\x1D\x27\x0F\x04\x04\x00\x80\xF3", 9), ""},
    {"MSX: the VDP's ports at 0006H and 0007H", run_bload_file, bload(0xC000, 0xC000, print_bytes_at({0x0006, 0x0007})),
        "", "\x98\x98", ""},
    {"MSX: RSLREG shows RAM in slot 3 and the BIOS in slot 0", run_bload_file,
        bload(0xC000, 0xC000, bytes({0xCD, 0x38, 0x01, 0xCD, 0xA2, 0x00, 0xC9})), "", "\xFC", ""},
    {"MSX: a BIOS entry the machine does not serve is named", run_bload_file,
        bload(0xC000, 0xC000, bytes({0xCD, 0x41, 0x01})), "", "", "unserved BIOS call 0141H (SNSMAT)"},
    {"CP/M: function 1 takes a key and echoes it", run_com_file,
        bytes({0x0E, 0x01, 0xCD, 0x05, 0x00, 0x0E, 0x01, 0xCD, 0x05, 0x00, 0xC9}), "ab", "ab", ""},
    {"CP/M: function 1 after the input's end ends the run", run_com_file, bytes({0x0E, 0x01, 0xCD, 0x05, 0x00, 0xC9}),
        "", "", "input ended in console input"},
    {"CP/M: function 6 with E = FFH takes a waiting key", run_com_file, bdos_result(6, 0xFF), "q", "q", ""},
    {"CP/M: function 6 with E = FFH gives 00H when no key waits", run_com_file, bdos_result(6, 0xFF), "",
        std::string(1, '\0'), ""},
    {"CP/M: function 6 with another E writes it", run_com_file, bytes({0x0E, 0x06, 0x1E, '6', 0xCD, 0x05, 0x00, 0xC9}),
        "", "6", ""},
    {"CP/M: function 10 reads a line up to its room, the rest of the line dropped, CR LF its end", run_com_file,
        READ_LINE, "hello world\r\nX", "hello\r5X", ""},
    {"CP/M: function 10 reads a line that ends with the input", run_com_file, READ_LINE + "", "ab", "ab\r2",
        "input ended in console input"},
    {"CP/M: function 10 after the input's end ends the run", run_com_file, READ_LINE, "", "",
        "input ended in read console buffer"},
    {"CP/M: function 11 gives FFH when a key waits", run_com_file, bdos_result(11, 0), "k", "\xFF", ""},
    {"CP/M: function 11 gives 00H when none waits", run_com_file, bdos_result(11, 0), "", std::string(1, '\0'), ""},
    {"CP/M: function 12 answers CP/M 2.2", run_com_file, bdos_result(12, 0), "", "\x22", ""},
    {"cartridge: 16 KiB at 4000H, INIT called, its return ends the run", run_rom_file,
        cartridge(0x4000, 0x4010, PRINT_R), "", "R", ""},
    {"cartridge: 8 KiB at 8000H when INIT lies there", run_rom_file, cartridge(0x2000, 0x8010, PRINT_R), "", "R", ""},
    {"cartridge: 8 KiB at 4000H, the rest of its page FFH", run_rom_file,
        cartridge(0x2000, 0x4010, print_bytes_at({0x7FFF, 0x8000})), "", std::string("\xFF\x00", 2), ""},
    {"cartridge: a jump to itself is rest", run_rom_file,
        cartridge(0x4000, 0x4010, bytes({0x3E, 'R', 0xCD, 0xA2, 0x00, 0x18, 0xFE})), "", "R", "at rest at 4015H"},
    {"cartridge: CHGET after the input's end is rest", run_rom_file,
        cartridge(0x4000, 0x4010, bytes({0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0x18, 0xF8})), "zw", "zw",
        "at rest at 009FH"},
    {"cartridge: 32 KiB, ENASLT of its own slot for page 2 served", run_rom_file,
        cartridge(0x8000, 0x4010,
            bytes({0xCD, 0x38, 0x01,  // call RSLREG
                0x0F, 0x0F,           // rrca / rrca
                0xE6, 0x03,           // and  3       ; the slot of page 1
                0x26, 0x80,           // ld   h,80h
                0xCD, 0x24, 0x00,     // call ENASLT
                0xC3, 0x00, 0x80}),   // jp   8000h
            {{0x4000, PRINT_R}}),
        "", "R", ""},
    {"cartridge: ENASLT of another slot ends the run", run_rom_file,
        cartridge(0x4000, 0x4010, bytes({0x3E, 0x02, 0x26, 0x80, 0xCD, 0x24, 0x00, 0xC9})), "", "",
        "ENASLT slot 02H page 8000H"},
    {"cartridge: writes to it change nothing", run_rom_file,
        cartridge(0x4000, 0x4010, bytes({0x3E, 'W', 0x32, 0x20, 0x40}) + print_bytes_at({0x4020}), {{0x20, "o"}}), "",
        "o", ""},
    {"cartridge: 100 bytes are refused", run_rom_file, cartridge(100, 0x4010, PRINT_R), "", "",
        "not a cartridge: 100 bytes"},
    {"cartridge: an image without AB is refused", run_rom_file, std::string(0x4000, '\0'), "", "",
        "not a cartridge: begins with 0000H"},
    {"cartridge: an image without INIT is refused", run_rom_file, cartridge(0x4000, 0, PRINT_R), "", "",
        "cartridge without INIT"},
    {"cartridge: INIT outside the image is refused", run_rom_file, cartridge(0x4000, 0xC000, PRINT_R), "", "",
        "cartridge INIT outside: C000H"},
};

TEST(Z80Machine, TakesKeysAndServesTheConsoleAndTheCartridge) {
  for (const KeyCase& c : KEY_CASES) {
    RecordedRun run = c.machine(c.file, c.keys, DEFAULT_STEP_LIMIT);
    EXPECT_EQ(run.printed, c.printed) << c.what;
    EXPECT_EQ(run.ending, c.ending) << c.what;
  }
}

TEST(Z80Machine, EndsAtTheStepLimitGiven) {
  RecordedRun run = run_bload_file(bload(0xC000, 0xC000, bytes({0x00, 0x18, 0xFD})), "", 1000);  // nop / jr C000h
  EXPECT_EQ(run.ending, "no end after 1000 steps, at C000H");
  EXPECT_EQ(run.end.steps, 1000u);
}

TEST(Z80Machine, NamesBiosEntriesAndBdosFunctions) {
  EXPECT_STREQ(toolset::msxrun::bios_entry_name(0x00A2), "CHPUT");
  EXPECT_STREQ(toolset::msxrun::bios_entry_name(0x0141), "SNSMAT");
  EXPECT_EQ(toolset::msxrun::bios_entry_name(0x00A3), nullptr);
  EXPECT_STREQ(toolset::msxrun::bdos_function_name(0x0F), "open file");
  EXPECT_STREQ(toolset::msxrun::bdos_function_name(0x30), "absolute sector write");
  EXPECT_EQ(toolset::msxrun::bdos_function_name(0x29), nullptr);
  EXPECT_EQ(toolset::msxrun::bdos_function_name(0x31), nullptr);
}

}  // namespace
