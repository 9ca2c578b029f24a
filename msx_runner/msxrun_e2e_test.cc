// msxrun end to end: the example's BLOAD file, .COM file and cartridge print their greetings;
// keys come from standard input; the program's bytes reach standard output unchanged; and every
// message of msxrun_messages.def, written out here by hand, comes with its exit status.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "case_names.h"
#include "example_workflow.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"
#include "text_bytes.h"
#include "tool_files.h"

namespace {

const std::string MSXRUN = MSXRUN_PATH;

std::string code(std::initializer_list<int> values) {
  std::string result;
  for (int value : values) result += static_cast<char>(value);
  return result;
}

std::string bload_of(std::uint16_t address, const std::string& data) {
  return bload_header(address, static_cast<std::uint16_t>(data.size()), address) + data;
}

// A cartridge image: "AB", INIT, the code from the 16th byte on.
std::string cartridge(std::size_t size, std::uint16_t init, const std::string& program) {
  std::string image(size, '\0');
  image.replace(0, 4, code({'A', 'B', init & 0xFF, init >> 8}));
  image.replace(0x10, program.size(), program);
  return image;
}

const std::string USAGE =
    "usage: msxrun [OPTION]... basic|cpm|rom FILE\n"
    "  runs an MSX-BASIC BLOAD file (basic), a CP/M or MSX-DOS .COM file (cpm) or a cartridge\n"
    "  image (rom) on an emulated MSX: what it prints goes to standard output, byte for byte,\n"
    "  and the keys it reads come from standard input, a line feed as the Enter key\n"
    "  -l STEPS   ends the run after STEPS steps (default 10000000)\n"
    "  -f FRAMES  ends the run after FRAMES frames, as a planned end (status 0)\n"
    "  -P         the 50 Hz machine: frames of 313 lines, not 262\n"
    "  -s FILE    writes the text of the screen at the run's end to FILE (- standard output)\n"
    "  -r         passes the keys as they come: a line feed stays a line feed\n"
    "  -t COUNT   shows the addresses of the first COUNT instructions on standard error\n"
    "  -h         shows this text; --version shows the version\n"
    "  Options may also follow the kind and the file; -- ends them.\n";

class Msxrun : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.directory = folder_.path();
    // Two keys read with CHGET and echoed with CHPUT; a line feed printed between them.
    put("KEYS.BIN", bload_of(0xC000, code({0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0x3E, 0x0A, 0xCD, 0xA2, 0x00, 0xCD, 0x9F,
                                         0x00, 0xCD, 0xA2, 0x00, 0xC9})));
    put("LOOP.BIN", bload_of(0xC000, code({0x18, 0xFE})));  // jr $
    put("SNSMAT.BIN", bload_of(0xC000, code({0xCD, 0x41, 0x01})));
    put("BYTES.BIN", bload_of(0xC000, code({0x3E, 'a', 0xCD, 0xA2, 0x00, 0x3E, 0x0A, 0xCD, 0xA2, 0x00, 0x3E, 0x1A, 0xCD,
                                          0xA2, 0x00, 0x3E, 0x00, 0xCD, 0xA2, 0x00, 0xC9})));
  }
  void put(const std::string& name, const std::string& bytes) { write_file(folder_.file(name), bytes); }
  RunResult msxrun(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::vector<std::string> words{MSXRUN};
    words.insert(words.end(), arguments.begin(), arguments.end());
    RunOptions options = options_;
    options.input = input;
    return run_command(words, options);
  }
  TemporaryFolder folder_;
  RunOptions options_;
};

// The example's three programs, made as the README makes them.
TEST_F(Msxrun, TheExampleProgramsPrintTheirGreetings) {
  const std::string greeting = EXAMPLE_GREETING + std::string("\r\n");
  for (const char* target : {"basic", "cpm"}) ASSERT_EQ(make_example_hex(target, options_), "");
  write_file(folder_.file("hello_rom.asm"), shipped_example("hello_rom.asm"));
  ASSERT_EQ(assemble_or_take_shipped("hello_rom.asm", "hello_rom.hex", options_), "");
  ASSERT_EQ(run_program("quilmorea", {"hello_basic.hex"}, options_).status, 0);
  ASSERT_EQ(run_program("fennawicka", {"-j8104", "hello_basic.bin", "HELLO.BIN"}, options_).status, 0);
  ASSERT_EQ(run_program("quilmorea", {"-kCOM", "hello_cpm.hex"}, options_).status, 0);
  ASSERT_EQ(run_program("quilmorea", {"-s4000", "-e7FFF", "-o", "hello.rom", "hello_rom.hex"}, options_).status, 0);
  struct {
    const char* kind;
    const char* file;
    std::string out;
  } cases[] = {
      {"basic", "HELLO.BIN", greeting},
      {"cpm", "hello_cpm.COM", greeting},
      {"rom", "hello.rom", greeting + "(from a cartridge at 4000H)\r\n"},
  };
  for (const auto& c : cases) {
    RunResult result = msxrun({c.kind, c.file});
    EXPECT_EQ(result.out, c.out) << c.file;
    EXPECT_EQ(result.err, "") << c.file;
    EXPECT_EQ(result.status, 0) << c.file;
  }
}

TEST_F(Msxrun, KeysComeFromStandardInputAndBytesGoOutUnchanged) {
  RunResult keys = msxrun({"basic", "KEYS.BIN"}, "xy");
  EXPECT_EQ(keys.out, "x\ny");
  EXPECT_EQ(keys.status, 0) << keys.err;
  RunResult bytes = msxrun({"basic", "BYTES.BIN"});
  EXPECT_EQ(bytes.out, std::string("a\n\x1A\0", 4)) << "no CR before the LF, nothing dropped";
  EXPECT_EQ(bytes.status, 0) << bytes.err;
}

TEST_F(Msxrun, TracesTheFirstAddresses) {
  RunResult traced = msxrun({"-t", "3", "basic", "KEYS.BIN"}, "ab");
  EXPECT_EQ(traced.err, crlf("C000H\nC003H\nC006H\n"));
  EXPECT_EQ(traced.out, "a\nb");
  EXPECT_EQ(traced.status, 0);
  RunResult attached = msxrun({"-t2", "basic", "KEYS.BIN"}, "ab");
  EXPECT_EQ(attached.err, crlf("C000H\nC003H\n"));
}

// Every message, with the stream it goes to and the status that follows it.
struct MessageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  std::string file;  // the bytes of FILE, made in the folder before the run
  std::string out;
  std::string err;
  int status;
};

const std::string NOT_RUN = "";
const std::string ANY_ROM = cartridge(0x4000, 0x4010, code({0xC9}));

class MsxrunMessages : public Msxrun, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MsxrunMessages, AreWrittenWithTheirStatus) {
  const MessageCase& c = GetParam();
  put("FILE", c.file);
  RunResult result = msxrun(c.arguments, c.input);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, crlf(c.err));
  EXPECT_EQ(result.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Msxrun, MsxrunMessages,
    ::testing::Values(MessageCase{"usage_on_h", {"-h"}, "", "", crlf(USAGE), "", 0},
        MessageCase{"usage_without_arguments", {}, "", "", "", USAGE, 2},
        MessageCase{"unknown_option", {"-x", "basic", "FILE"}, "", "", "", "msxrun: unknown option '-x'\n" + USAGE, 2},
        MessageCase{"option_without_value", {"basic", "FILE", "-l"}, "", "", "",
            "msxrun: option -l needs a number after it\n" + USAGE, 2},
        MessageCase{"option_without_value_at_the_end", {"-l"}, "", "", "",
            "msxrun: option -l needs a number after it\n" + USAGE, 2},
        MessageCase{"bad_step_limit", {"-l", "0", "basic", "FILE"}, "", "", "",
            "msxrun: -l takes a number of steps from 1 to 1000000000000, not '0'\n" + USAGE, 2},
        MessageCase{"bad_step_limit_too_large", {"-l1000000000001", "basic", "FILE"}, "", "", "",
            "msxrun: -l takes a number of steps from 1 to 1000000000000, not '1000000000001'\n" + USAGE, 2},
        MessageCase{"bad_trace_count", {"-t", "x", "basic", "FILE"}, "", "", "",
            "msxrun: -t takes a count from 0 to 1000000000000, not 'x'\n" + USAGE, 2},
        MessageCase{"unknown_kind", {"msx", "FILE"}, "", "", "",
            "msxrun: the kind of file is basic, cpm or rom, not 'msx'\n" + USAGE, 2},
        MessageCase{"wrong_arguments", {"basic"}, "", "", "",
            "msxrun: a kind of file and one file name are needed\n" + USAGE, 2},
        MessageCase{"cannot_read", {"basic", "MISSING.BIN"}, "", "", "",
            "msxrun: cannot read MISSING.BIN: No such file or directory\n", 2},
        MessageCase{"cannot_read_a_folder", {"basic", "."}, "", "", "", "msxrun: cannot read .: Is a directory\n", 2},
        MessageCase{"bload_too_short", {"basic", "FILE"}, "", bload_header(0xC000, 0, 0xC000).substr(0, 6), "",
            "msxrun: FILE: not a BLOAD file: 6 bytes, shorter than its 7-byte header\n", 2},
        MessageCase{"bload_not_fe", {"basic", "FILE"}, "", "\xFD" + bload_of(0xC000, code({0xC9})).substr(1), "",
            "msxrun: FILE: not a BLOAD file: it begins with FDH, not FEH\n", 2},
        MessageCase{"bload_past_ffff", {"basic", "FILE"}, "", bload_of(0xFFFF, code({0xC9, 0x00})), "",
            "msxrun: FILE: not a BLOAD file this machine loads: the 2 bytes of data from FFFFH would pass FFFFH\n", 2},
        MessageCase{"bload_far_past_ffff", {"basic", "FILE"}, "", bload_of(0x0000, std::string(70000, '\0')), "",
            "msxrun: FILE: not a BLOAD file this machine loads: the 70000 bytes of data from 0000H would pass "
            "FFFFH\n",
            2},
        MessageCase{"com_too_large", {"cpm", "FILE"}, "", std::string(0xFD07, '\0'), "",
            "msxrun: FILE: not a .COM file: 64775 bytes do not fit between 0100H and FE05H\n", 2},
        MessageCase{"rom_wrong_size", {"rom", "FILE"}, "", ANY_ROM.substr(0, 0x3FFF), "",
            "msxrun: FILE: not a cartridge image: 16383 bytes, not 8, 16 or 32 KiB\n", 2},
        MessageCase{"rom_no_ab", {"rom", "FILE"}, "", std::string(1, '\0') + ANY_ROM.substr(0, 0x3FFF), "",
            "msxrun: FILE: not a cartridge image: it begins with 4100H, not \"AB\"\n", 2},
        MessageCase{"rom_no_init", {"rom", "FILE"}, "", cartridge(0x4000, 0, code({0xC9})), "",
            "msxrun: FILE: the cartridge's INIT address is 0000H: it starts no program of its own, which this "
            "machine needs\n",
            2},
        MessageCase{"rom_init_outside", {"rom", "FILE"}, "", cartridge(0x2000, 0x2000, code({0xC9})), "",
            "msxrun: FILE: the cartridge's INIT address 2000H lies outside the image's place in memory\n", 2},
        MessageCase{"step_limit", {"-l", "1000", "basic", "FILE"}, "", bload_of(0xC000, code({0x00, 0x18, 0xFD})), "",
            "msxrun: FILE: no end after 1000 steps and 0 frames: the limit was reached at C000H\n", 1},
        MessageCase{"step_limit_in_a_loop", {"-l", "1000", "cpm", "FILE"}, "", code({0x18, 0xFE}), "",
            "msxrun: FILE: no end after 1000 steps and 0 frames: the limit was reached at 0100H, a jump to itself\n",
            1},
        MessageCase{"unserved_bios_call", {"basic", "FILE"}, "", bload_of(0xC000, code({0xCD, 0x41, 0x01})), "",
            "msxrun: FILE: unserved BIOS call 0141H (SNSMAT)\n", 1},
        MessageCase{"unserved_bios_address", {"basic", "FILE"}, "", bload_of(0xC000, code({0xCD, 0x05, 0x00})), "",
            "msxrun: FILE: call to 0005H, an address in the BIOS that is no entry this machine knows\n", 1},
        MessageCase{"unserved_slot", {"rom", "FILE"}, "",
            cartridge(0x4000, 0x4010, code({0x3E, 0x02, 0x26, 0x80, 0xCD, 0x24, 0x00})), "",
            "msxrun: FILE: unserved BIOS call 0024H (ENASLT): slot 02H for the page at 8000H, which this machine has "
            "not there\n",
            1},
        MessageCase{"unserved_bdos_function", {"cpm", "FILE"}, "", code({0x0E, 0x0F, 0xCD, 0x05, 0x00}), "",
            "msxrun: FILE: unserved BDOS function 0FH (open file)\n", 1},
        MessageCase{"unknown_bdos_function", {"cpm", "FILE"}, "", code({0x0E, 0x80, 0xCD, 0x05, 0x00}), "",
            "msxrun: FILE: unserved BDOS function 80H, which neither CP/M 2.2 nor MSX-DOS 1 has\n", 1},
        MessageCase{"input_ended_bios", {"basic", "FILE"}, "k",
            bload_of(0xC000, code({0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0x18, 0xF8})), "k",
            "msxrun: FILE: input ended: the program called CHGET (009FH) after the end of standard input\n", 1},
        MessageCase{"input_ended_bdos", {"cpm", "FILE"}, "", code({0x0E, 0x01, 0xCD, 0x05, 0x00}), "",
            "msxrun: FILE: input ended: the program called BDOS function 01H (console input) after the end of "
            "standard input\n",
            1},
        MessageCase{"halted", {"basic", "FILE"}, "", bload_of(0xC000, code({0xF3, 0x76})), "",
            "msxrun: FILE: HALT at C001H, and no interrupt comes\n", 1},
        MessageCase{"outside_program", {"cpm", "FILE"}, "", code({0xC3, 0x00, 0xFF}), "",
            "msxrun: FILE: jump to FF00H, outside the program area\n", 1},
        MessageCase{"no_dollar", {"cpm", "FILE"}, "", code({0x11, 0x00, 0x02, 0x0E, 0x09, 0xCD, 0x05, 0x00}), "",
            "msxrun: FILE: BDOS function 09H with no \"$\" after 0200H\n", 1},
        MessageCase{"cartridge_at_rest", {"rom", "FILE"}, "", cartridge(0x4000, 0x4010, code({0x18, 0xFE})), "", "", 0},
        MessageCase{"cartridge_waits_for_a_key_at_the_input_s_end", {"rom", "FILE"}, "ab",
            cartridge(0x4000, 0x4010, code({0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0x18, 0xF8})), "ab", "", 0}),
    CaseName());

TEST_F(Msxrun, AnOutputThatCannotBeWrittenEndsTheRun) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  RunOptions options = options_;
  options.output_file = "/dev/full";
  RunResult result = run_command({MSXRUN, "basic", "BYTES.BIN"}, options);
  EXPECT_EQ(result.err, crlf("msxrun: BYTES.BIN: the program's output could not be written\n"));
  EXPECT_EQ(result.status, 1);
}

}  // namespace
