// The files the tools make, run on emulated Z80 machines: the README's workflow prints its
// greeting on MSX-BASIC and on CP/M, and a jump planted by fennawick, its load address and its
// run address take the Z80 where they should. First, the machines themselves.
#include "z80_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "example_workflow.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"
#include "tool_files.h"

namespace {

const std::string PRINTED_GREETING = EXAMPLE_GREETING + std::string("\r\n");
const std::string UNSERVED_0038H = "call to 0038H, a BIOS address this machine does not serve";

std::string bytes(std::initializer_list<int> values) {
  std::string result;
  for (int value : values) result += static_cast<char>(value);
  return result;
}

// A BLOAD file as fennawick writes it: its header, then the data.
std::string bload(std::uint16_t load_address, std::uint16_t run_address, const std::string& data) {
  return bload_header(load_address, static_cast<std::uint16_t>(data.size()), run_address) + data;
}

// The first instructions of a run, at most as many as the expected ones.
std::vector<std::uint16_t> first(const MachineRun& run, std::size_t count) {
  return {run.first_addresses.begin(),
      run.first_addresses.begin() + static_cast<long>(std::min(count, run.first_addresses.size()))};
}

// ---- The machines --------------------------------------------------------------------------

struct MachineCase {
  const char* what;
  MachineRun (*machine)(std::string_view, long);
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
        "", "call to 0005H, a BIOS address this machine does not serve"},
    {"MSX: a run address below 4000H is a call into the BIOS", run_bload_file, bload(0xC000, 0x0038, bytes({0xC9})), "",
        UNSERVED_0038H},
    {"MSX: the load size does not limit the load", run_bload_file,
        bload_header(0xC000, 1, 0xC000) + bytes({0x3E, 'A', 0xCD, 0xA2, 0x00, 0xC9}),  // ld a,'A' / call 00A2h / ret
        "A", ""},
    {"MSX: data may end at FFFFH", run_bload_file, bload(0xFFFF, 0xFFFF, bytes({0xC9})), "", ""},
    {"MSX: data past FFFFH are refused", run_bload_file, bload(0xFFFF, 0xFFFF, bytes({0xC9, 0x00})), "",
        "the 2 bytes of data from FFFFH run past FFFFH"},
    {"MSX: a file without the identifier byte is refused", run_bload_file,
        "\xFD" + bload(0xC000, 0xC000, bytes({0xC9})).substr(1), "", "not a BLOAD file: it begins with FDH, not FEH"},
    {"MSX: a file shorter than the header is refused", run_bload_file, bload(0xC000, 0xC000, "").substr(0, 6), "",
        "not a BLOAD file: 6 bytes, shorter than its 7-byte header"},
    {"MSX: a program that never ends is stopped", run_bload_file, bload(0xC000, 0xC000, bytes({0x18, 0xFE})),  // jr $
        "", "no end after 5000000 steps"},
    {"MSX: a HALT ends the run, since no interrupt comes", run_bload_file,
        bload(0xC000, 0xC000, bytes({0x00, 0x76})),  // nop / halt
        "", "HALT at C001H, and no interrupt comes"},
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
        bytes({0x0E, 0x0B,       // ld   c,11
            0xCD, 0x05, 0x00}),  // call 0005h
        "", "BDOS function 11, which this machine does not serve"},
    {"CP/M: function 9 needs a \"$\"", run_com_file,
        bytes({0x11, 0x00, 0x02,  // ld   de,0200h
            0x0E, 0x09,           // ld   c,9
            0xCD, 0x05, 0x00}),   // call 0005h
        "", "BDOS function 9 with no \"$\" after 0200H"},
    {"CP/M: a jump into page zero ends the run", run_com_file, bytes({0xC3, 0x38, 0x00}), "",
        "jump to 0038H, outside the program area"},
    {"CP/M: a jump into the system ends the run", run_com_file, bytes({0xC3, 0x00, 0xFF}), "",
        "jump to FF00H, outside the program area"},
    {"CP/M: a file larger than the program area is refused", run_com_file, std::string(0xFD07, '\0'), "",
        "a .COM file of 64775 bytes does not fit between 0100H and FE05H"},
};

TEST(Z80Machine, ServesItsSystemCallsAndEndsEveryRun) {
  for (const MachineCase& c : MACHINE_CASES) {
    MachineRun run = c.machine(c.file, DEFAULT_STEP_LIMIT);
    EXPECT_EQ(run.printed, c.printed) << c.what;
    EXPECT_EQ(run.error, c.error) << c.what;
  }
}

TEST(Z80Machine, TracesTheFirstInstructions) {
  MachineRun run = run_bload_file(bload(0xC000, 0xC002,
                                      bytes({0x76, 0x76,        // C000 halt / halt
                                          0x3E, '*',            // C002 ld   a,'*'
                                          0xCD, 0xA2, 0x00,     // C004 call 00A2h
                                          0xC3, 0x00, 0xD0})),  // C007 jp   0D000h
      DEFAULT_STEP_LIMIT);
  // From D000H on, RAM is zero, NOPs, up to the return address on the stack at F37EH, whose low
  // byte FFH is RST 38H.
  EXPECT_EQ(run.printed, "*");
  EXPECT_EQ(run.error, UNSERVED_0038H);
  EXPECT_EQ(run.first_addresses, (std::vector<std::uint16_t>{0xC002, 0xC004, 0xC007, 0xD000, 0xD001, 0xD002, 0xD003,
                                     0xD004, 0xD005, 0xD006, 0xD007, 0xD008, 0xD009, 0xD00A, 0xD00B, 0xD00C}));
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
    MachineRun run = run_bload_file(read_file(folder_.file("HELLO.BIN")));
    EXPECT_EQ(run.printed, PRINTED_GREETING) << c.options[0];
    EXPECT_EQ(run.error, "") << c.options[0];
    EXPECT_EQ(first(run, c.first.size()), c.first) << c.options[0];
  }
}

TEST_F(Z80Workflow, TheCommandFilePrintsTheGreetingOnCpm) {
  ASSERT_NO_FATAL_FAILURE(assemble("cpm"));
  ASSERT_EQ(run("quilmorea", {"-kCOM", "hello_cpm.hex"}).status, 0);
  MachineRun run = run_com_file(read_file(folder_.file("hello_cpm.COM")));
  EXPECT_EQ(run.printed, PRINTED_GREETING);
  EXPECT_EQ(run.error, "");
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
    MachineRun run = run_bload_file(bload_file_of(c.payload, c.options));
    EXPECT_EQ(run.printed, c.printed) << c.what;
    EXPECT_EQ(run.error, c.error) << c.what;
    EXPECT_EQ(first(run, c.first.size()), c.first) << c.what;
  }
}

// ---- The runner that examples/run.sh uses --------------------------------------------------

TEST(Z80Runner, ShowsWhatTheProgramPrintsAndHowItEnded) {
  TemporaryFolder folder;
  write_file(folder.file("HI.BIN"), bload(0xC000, 0xC000, bytes({0x3E, 'H', 0xCD, 0xA2, 0x00, 0xC9})));
  write_file(folder.file("BAD.COM"), bytes({
                                         0x1E, 'A',         // ld   e,'A'
                                         0x0E, 0x02,        // ld   c,2
                                         0xCD, 0x05, 0x00,  // call 0005h
                                         0x0E, 0x0B,        // ld   c,11
                                         0xCD, 0x05, 0x00,  // call 0005h
                                     }));
  const std::string usage =
      "usage: msx_run basic|cpm FILE\n"
      "  runs a BLOAD file (basic) or a .COM file (cpm) on an emulated Z80 and shows what it prints\n";
  struct {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {{"basic", "HI.BIN"}, "H", "", 0},
      {{"cpm", "BAD.COM"}, "A", "msx_run: BAD.COM: BDOS function 11, which this machine does not serve\n", 1},
      {{"basic", "MISSING.BIN"}, "", "msx_run: cannot read MISSING.BIN\n", 2},
      {{"msx", "HI.BIN"}, "", usage, 2},
      {{"basic"}, "", usage, 2},
  };
  RunOptions options;
  options.directory = folder.path();
  for (const auto& c : cases) {
    std::vector<std::string> words{MSX_RUN_PATH};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    RunResult result = run_command(words, options);
    EXPECT_EQ(result.out, c.out) << c.arguments[0];
    EXPECT_EQ(result.err, c.err) << c.arguments[0];
    EXPECT_EQ(result.status, c.status) << c.arguments[0];
  }
}

}  // namespace
