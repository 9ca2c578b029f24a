// msxrun end to end: the example's BLOAD file, .COM file and cartridge print their greetings;
// keys come from standard input; the program's bytes reach standard output unchanged; and every
// message of msxrun_messages.def, written out here by hand, comes with its exit status.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "example_workflow.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "live_runs.h"
#include "png_reading.h"
#include "running_programs.h"
#include "text_bytes.h"
#include "tool_files.h"
#include "z80_code.h"

namespace {

const std::string MSXRUN = MSXRUN_PATH;

// A BLOAD file that loads at the address and runs from it.
std::string bload_of(std::uint16_t address, const std::string& data) { return bload(address, address, data); }

const std::string USAGE =
    "usage: msxrun [OPTION]... basic|cpm|rom FILE\n"
    "  runs an MSX-BASIC BLOAD file (basic), a CP/M or MSX-DOS .COM file (cpm) or a cartridge\n"
    "  image (rom) on an emulated MSX: what it prints goes to standard output, byte for byte,\n"
    "  and the keys it reads come from standard input, a line feed as the Enter key\n"
    "  -l STEPS   ends the run after STEPS steps (default 10000000)\n"
    "  -f FRAMES  ends the run after FRAMES frames, as a planned end (status 0)\n"
    "  -P         the 50 Hz machine: frames of 313 lines, not 262\n"
    "  -s FILE    writes the text of the screen at the run's end to FILE (- standard output)\n"
    "  -p FILE    writes a picture of the screen at the run's end to FILE, a PNG (- standard output)\n"
    "  -r         passes the keys as they come: a line feed stays a line feed\n"
    "  -t COUNT   shows the addresses of the first COUNT instructions on standard error\n"
    "  -h         shows this text; --version shows the version\n"
    "  Options may also follow the kind and the file; -- ends them.\n";

class Msxrun : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.directory = folder_.path();
    // Two keys read with CHGET and echoed with CHPUT; a line feed printed between them.
    put("KEYS.BIN", bload_of(0xC000, bytes({0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0x3E, 0x0A, 0xCD, 0xA2, 0x00, 0xCD,
                                         0x9F, 0x00, 0xCD, 0xA2, 0x00, 0xC9})));
    put("LOOP.BIN", bload_of(0xC000, bytes({0x18, 0xFE})));  // jr $
    put("SNSMAT.BIN", bload_of(0xC000, bytes({0xCD, 0x41, 0x01})));
    put("BYTES.BIN", bload_of(0xC000, bytes({0x3E, 'a', 0xCD, 0xA2, 0x00, 0x3E, 0x0A, 0xCD, 0xA2, 0x00, 0x3E, 0x1A,
                                          0xCD, 0xA2, 0x00, 0x3E, 0x00, 0xCD, 0xA2, 0x00, 0xC9})));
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
const std::string ANY_ROM = cartridge(0x4000, 0x4010, bytes({0xC9}));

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
        MessageCase{"option_without_file_name", {"basic", "FILE", "-s"}, "", "", "",
            "msxrun: option -s needs a file name after it (- for standard output)\n" + USAGE, 2},
        MessageCase{"bad_frame_limit", {"basic", "FILE", "-f0"}, "", "", "",
            "msxrun: -f takes a number of frames from 1 to 1000000000000, not '0'\n" + USAGE, 2},
        MessageCase{"bad_value_after_letters_together", {"-rPl", "x", "basic", "FILE"}, "", "", "",
            "msxrun: -l takes a number of steps from 1 to 1000000000000, not 'x'\n" + USAGE, 2},
        MessageCase{"unknown_long_option", {"basic", "FILE", "--verbose"}, "", "", "",
            "msxrun: unknown option '--verbose'\n" + USAGE, 2},
        MessageCase{"version", {"basic", "FILE", "--version"}, "", "", crlf("msxrun (tov MSX toolset) 1.0\n"), "", 0},
        MessageCase{"usage_after_the_file", {"basic", "FILE", "-h"}, "", "", crlf(USAGE), "", 0},
        MessageCase{"bad_trace_count", {"-t", "x", "basic", "FILE"}, "", "", "",
            "msxrun: -t takes a count from 0 to 1000000000000, not 'x'\n" + USAGE, 2},
        MessageCase{"unknown_kind", {"msx", "FILE"}, "", "", "",
            "msxrun: the kind of file is basic, cpm or rom, not 'msx'\n" + USAGE, 2},
        MessageCase{"wrong_arguments", {"basic"}, "", "", "",
            "msxrun: a kind of file and one file name are needed\n" + USAGE, 2},
        MessageCase{"wrong_arguments_three", {"basic", "FILE", "FILE"}, "", "", "",
            "msxrun: a kind of file and one file name are needed\n" + USAGE, 2},
        MessageCase{"wrong_arguments_an_option_after_double_dash", {"--", "basic", "FILE", "-l5"}, "", "", "",
            "msxrun: a kind of file and one file name are needed\n" + USAGE, 2},
        MessageCase{"cannot_read", {"basic", "MISSING.BIN"}, "", "", "",
            "msxrun: cannot read MISSING.BIN: No such file or directory\n", 2},
        MessageCase{"cannot_read_a_folder", {"basic", "."}, "", "", "", "msxrun: cannot read .: Is a directory\n", 2},
        MessageCase{"file_too_large", {"rom", "/dev/zero"}, "", "", "",
            "msxrun: /dev/zero: larger than any file msxrun runs, which has at most 65543 bytes\n", 2},
        MessageCase{"file_too_large_through_a_pipe", {"cpm", "/dev/stdin"}, std::string(70000, 'x'), "", "",
            "msxrun: /dev/stdin: larger than any file msxrun runs, which has at most 65543 bytes\n", 2},
        MessageCase{"bload_too_short", {"basic", "FILE"}, "", bload_header(0xC000, 0, 0xC000).substr(0, 6), "",
            "msxrun: FILE: not a BLOAD file: 6 bytes, shorter than its 7-byte header\n", 2},
        MessageCase{"bload_not_fe", {"basic", "FILE"}, "", "\xFD" + bload_of(0xC000, bytes({0xC9})).substr(1), "",
            "msxrun: FILE: not a BLOAD file: it begins with FDH, not FEH\n", 2},
        MessageCase{"bload_past_ffff", {"basic", "FILE"}, "", bload_of(0xFFFF, bytes({0xC9, 0x00})), "",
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
        MessageCase{"rom_no_init", {"rom", "FILE"}, "", cartridge(0x4000, 0, bytes({0xC9})), "",
            "msxrun: FILE: the cartridge's INIT address is 0000H: it starts no program of its own, which this "
            "machine needs\n",
            2},
        MessageCase{"rom_init_outside", {"rom", "FILE"}, "", cartridge(0x2000, 0x2000, bytes({0xC9})), "",
            "msxrun: FILE: the cartridge's INIT address 2000H lies outside the image's place in memory\n", 2},
        MessageCase{"step_limit", {"-l", "1000", "basic", "FILE"}, "", bload_of(0xC000, bytes({0x00, 0x18, 0xFD})), "",
            "msxrun: FILE: no end after 1000 steps and 0 frames: the limit was reached at C000H\n", 1},
        MessageCase{"step_limit_in_a_loop", {"-l", "1000", "cpm", "FILE"}, "", bytes({0x18, 0xFE}), "",
            "msxrun: FILE: no end after 1000 steps and 0 frames: the limit was reached at 0100H, a jump to itself\n",
            1},
        MessageCase{"unserved_bios_call", {"basic", "FILE"}, "", bload_of(0xC000, bytes({0xCD, 0x41, 0x01})), "",
            "msxrun: FILE: unserved BIOS call 0141H (SNSMAT)\n", 1},
        MessageCase{"unserved_bios_address", {"basic", "FILE"}, "", bload_of(0xC000, bytes({0xCD, 0x05, 0x00})), "",
            "msxrun: FILE: call to 0005H, an address in the BIOS that is no entry this machine knows\n", 1},
        MessageCase{"unserved_slot", {"rom", "FILE"}, "",
            cartridge(0x4000, 0x4010, bytes({0x3E, 0x02, 0x26, 0x80, 0xCD, 0x24, 0x00})), "",
            "msxrun: FILE: unserved BIOS call 0024H (ENASLT): slot 02H for the page at 8000H, which this machine has "
            "not there\n",
            1},
        MessageCase{"unserved_bdos_function", {"cpm", "FILE"}, "", bytes({0x0E, 0x0F, 0xCD, 0x05, 0x00}), "",
            "msxrun: FILE: unserved BDOS function 0FH (open file)\n", 1},
        MessageCase{"unknown_bdos_function", {"cpm", "FILE"}, "", bytes({0x0E, 0x80, 0xCD, 0x05, 0x00}), "",
            "msxrun: FILE: unserved BDOS function 80H, which neither CP/M 2.2 nor MSX-DOS 1 has\n", 1},
        MessageCase{"input_ended_bios", {"basic", "FILE"}, "k",
            bload_of(0xC000, bytes({0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0x18, 0xF8})), "k",
            "msxrun: FILE: input ended: the program called CHGET (009FH) after the end of standard input\n", 1},
        MessageCase{"input_ended_bdos", {"cpm", "FILE"}, "", bytes({0x0E, 0x01, 0xCD, 0x05, 0x00}), "",
            "msxrun: FILE: input ended: the program called BDOS function 01H (console input) after the end of "
            "standard input\n",
            1},
        MessageCase{"halted", {"basic", "FILE"}, "", bload_of(0xC000, bytes({0xF3, 0x76})), "",
            "msxrun: FILE: HALT at C001H, and no interrupt comes\n", 1},
        MessageCase{"outside_program", {"cpm", "FILE"}, "", bytes({0xC3, 0x00, 0xFF}), "",
            "msxrun: FILE: jump to FF00H, outside the program area\n", 1},
        MessageCase{"no_dollar", {"cpm", "FILE"}, "", bytes({0x11, 0x00, 0x02, 0x0E, 0x09, 0xCD, 0x05, 0x00}), "",
            "msxrun: FILE: BDOS function 09H with no \"$\" after 0200H\n", 1},
        MessageCase{
            "cartridge_at_rest", {"rom", "FILE"}, "", cartridge(0x4000, 0x4010, bytes({0x18, 0xFE})), "", "", 0},
        MessageCase{"cartridge_waits_for_a_key_at_the_input_s_end", {"rom", "FILE"}, "ab",
            cartridge(0x4000, 0x4010, bytes({0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0x18, 0xF8})), "ab", "", 0}),
    CaseName());

TEST_F(Msxrun, AnOutputThatCannotBeWrittenEndsTheRun) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  RunOptions options = options_;
  options.output_file = "/dev/full";
  RunResult result = run_command({MSXRUN, "basic", "BYTES.BIN"}, options);
  EXPECT_EQ(result.err, crlf("msxrun: BYTES.BIN: the program's output could not be written\n"));
  EXPECT_EQ(result.status, 1);
}

// The largest limit is taken, one more is refused (the table above), and options stand after
// the kind and the file as before them until "--", after which a name that begins with "-" is
// the file's.
TEST_F(Msxrun, OptionsStandAnywhereUntilTwoDashes) {
  RunResult largest = msxrun({"-l", "1000000000000", "basic", "BYTES.BIN"});
  EXPECT_EQ(largest.status, 0) << largest.err;
  const std::string limited = crlf(
      "msxrun: LOOP.BIN: no end after 5 steps and 0 frames: the limit was reached at "
      "C000H, a jump to itself\n");
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"basic", "LOOP.BIN", "-l", "5"}, {"basic", "-l5", "LOOP.BIN"}, {"-l", "5", "basic", "LOOP.BIN"}}) {
    RunResult result = msxrun(arguments);
    EXPECT_EQ(result.err, limited) << arguments[2];
    EXPECT_EQ(result.status, 1);
  }
  put("-l5", bload_of(0xC000, bytes({0x3E, '!', 0xCD, 0xA2, 0x00, 0xC9})));
  RunResult dashed = msxrun({"-l", "9", "--", "basic", "-l5"});
  EXPECT_EQ(dashed.out, "!");
  EXPECT_EQ(dashed.status, 0) << dashed.err;
}

// A file larger than any kind takes is refused after a read of one byte more than that: a device
// that never ends (the table above), and a file on disk of 2 GiB, named with its whole size. The
// file holds no data, so a read of it all would be slow and show.
TEST_F(Msxrun, ALargeFileIsRefusedWithItsWholeSizeAfterOneByteMoreThanAnyKindTakes) {
  const std::string large = folder_.file("LARGE.ROM");
  write_file(large, "AB");
  std::filesystem::resize_file(large, 1ULL << 31);
  RunResult result = msxrun({"rom", "LARGE.ROM"});
  EXPECT_EQ(result.err, crlf("msxrun: LARGE.ROM: not a cartridge image: 2147483648 bytes, not 8, 16 or 32 KiB\n"));
  EXPECT_EQ(result.status, 2);
  RunResult as_bload = msxrun({"basic", "LARGE.ROM"});
  EXPECT_EQ(as_bload.err, crlf("msxrun: LARGE.ROM: not a BLOAD file: it begins with 41H, not FEH\n"));
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  // LeakSanitizer cannot run in a traced process (the sanitize preset).
  const std::string sanitizer = "ASAN_OPTIONS=" + environment_or("ASAN_OPTIONS", "") + ":detect_leaks=0";
  RunResult traced = run_command(
      {"strace", "-e", "trace=read", "-P", large, "-o", folder_.file("reads"), "-E", sanitizer, MSXRUN, "rom", large});
  EXPECT_EQ(traced.status, 2);
  long long read = 0;
  std::istringstream reads(read_file(folder_.file("reads")));
  for (std::string line; std::getline(reads, line);) {
    if (line.rfind("read(", 0) == 0) read += std::stoll(line.substr(line.rfind('=') + 1));
  }
  EXPECT_EQ(read, 65544) << read_file(folder_.file("reads"));
}

// A line feed is the Enter key (0DH), so is a CR, and a CR LF is one Enter; -r passes each byte
// as it came. The cartridge echoes every key until the input ends.
TEST_F(Msxrun, ALineFeedIsTheEnterKeyUnlessKeysPassAsTheyCome) {
  put("ECHO.ROM", cartridge(0x4000, 0x4010, bytes({0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0x18, 0xF8})));
  const std::string keys = "y\na\r\nb\rc\n\n";
  RunResult enter = msxrun({"rom", "ECHO.ROM"}, keys);
  EXPECT_EQ(enter.out, "y\ra\rb\rc\r\r");
  EXPECT_EQ(enter.status, 0) << enter.err;
  RunResult raw = msxrun({"-r", "rom", "ECHO.ROM"}, keys);
  EXPECT_EQ(raw.out, keys);
  EXPECT_EQ(raw.status, 0) << raw.err;
}

// -f ends a run that never ends by itself once the frames have passed: no message, status 0.
// The frames count T-states: a loop of NOP and JR takes 16 T-states for two steps, 800 000 for
// 100 000 steps, thirteen frames of the 60 Hz machine and eleven of the 50 Hz one (-P).
TEST_F(Msxrun, FramesEndARunAsPlannedAndComeAtTheMachinesRate) {
  put("FRAMES.BIN", bload_of(0xC000, bytes({0xFB, 0x76, 0x18, 0xFD})));  // ei, halt, jr to the halt
  RunResult planned = msxrun({"basic", "FRAMES.BIN", "-f", "3"});
  EXPECT_EQ(planned.err, "");
  EXPECT_EQ(planned.status, 0);
  // nop, jr to the nop: 4 and 12 T-states, each with the MSX's wait on the opcode fetch, 900 000
  // in 100 000 steps: 15 frames of 59 736, 12 of 71 364.
  put("NOPS.COM", bytes({0x00, 0x18, 0xFD}));
  struct {
    std::vector<std::string> arguments;
    const char* frames;
  } cases[] = {{{"-l", "100000", "cpm", "NOPS.COM"}, "15"}, {{"-Pl", "100000", "cpm", "NOPS.COM"}, "12"}};
  for (const auto& c : cases) {
    RunResult result = msxrun(c.arguments);
    EXPECT_EQ(result.err, crlf(std::string("msxrun: NOPS.COM: no end after 100000 steps and ") + c.frames +
                               " frames: the limit was reached at 0100H\n"));
  }
}

// The program's bytes and the trace keep their order in one stream (2>&1): the bytes printed
// before a traced instruction come before its line.
TEST_F(Msxrun, TheTraceAndTheProgramsBytesKeepTheirOrderInOneStream) {
  RunOptions joined = options_;
  joined.error_joins_output = true;
  RunResult result = run_command({MSXRUN, "-t", "4", "basic", "BYTES.BIN"}, joined);
  EXPECT_EQ(result.out, "C000H\r\nC002H\r\naC005H\r\nC007H\r\n" + std::string("\n\x1A\0", 3));
  EXPECT_EQ(result.status, 0);
}

// ---- The screen's text (-s) ----

// Two keys echoed with a line feed between them, as the screen shows them: SCREEN 0 of WIDTH 39,
// its first column left blank, the line feed moving down without a carriage return.
const std::string KEYS_SCREEN = " x\n  y\n" + std::string(22, '\n');

TEST_F(Msxrun, TheScreenGoesToAFileOrAfterTheProgramsBytes) {
  RunResult to_file = msxrun({"-s", "screen.txt", "basic", "KEYS.BIN"}, "xy");
  EXPECT_EQ(to_file.out, "x\ny");
  EXPECT_EQ(read_file(folder_.file("screen.txt")), KEYS_SCREEN);
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  RunResult to_output = msxrun({"basic", "KEYS.BIN", "-s-"}, "xy");
  EXPECT_EQ(to_output.out, "x\ny" + KEYS_SCREEN);
  EXPECT_EQ(to_output.status, 0) << to_output.err;
}

// The screen is written however the run ended: here at the step limit, after the first key.
TEST_F(Msxrun, TheScreenIsWrittenAtEveryEnd) {
  RunResult result = msxrun({"-s", "-", "-l", "5", "basic", "KEYS.BIN"}, "xy");
  EXPECT_EQ(result.out, "x x\n" + std::string(23, '\n'));
  EXPECT_EQ(result.err, crlf("msxrun: KEYS.BIN: no end after 5 steps and 0 frames: the limit was reached at C008H\n"));
  EXPECT_EQ(result.status, 1);
}

// A screen that cannot be written fails a run that ended as it should, with its message; a
// file that was there is left as it was, no temporary file beside it.
TEST_F(Msxrun, AScreenThatCannotBeWrittenFailsTheRunAndLeavesTheFileAsItWas) {
  RunResult no_folder = msxrun({"-s", "missing/screen.txt", "basic", "KEYS.BIN"}, "xy");
  EXPECT_EQ(no_folder.out, "x\ny");
  EXPECT_EQ(no_folder.err, crlf("msxrun: cannot write the screen to missing/screen.txt\n"));
  EXPECT_EQ(no_folder.status, 1);
  if (file_exists("/dev/full")) {
    RunResult full = msxrun({"-s", "/dev/full", "basic", "KEYS.BIN"}, "xy");
    EXPECT_EQ(full.err, crlf("msxrun: the screen could not be written to /dev/full\n"));
    EXPECT_EQ(full.status, 1);
  }
  put("screen.txt", "old");
  RunOptions limited = options_;
  limited.input = "xy";
  limited.file_size_limit = 10;
  RunResult too_large = run_command({MSXRUN, "-s", "screen.txt", "basic", "KEYS.BIN"}, limited);
  EXPECT_EQ(too_large.err, crlf("msxrun: the screen could not be written to screen.txt\n"));
  EXPECT_EQ(too_large.status, 1);
  EXPECT_EQ(read_file(folder_.file("screen.txt")), "old");
  EXPECT_EQ(folder_entries(folder_.path()).size(), 5u) << "a temporary file was left behind";
}

// The picture (-p): a PNG of the screen as the run left it, read back by libpng's own reader:
// the border in the backdrop's dark blue, the first character of the text (an "x" in SCREEN 0's
// second column) white where the font has pixels.
TEST_F(Msxrun, ThePictureIsAPngOfTheScreenInAFileOrAfterTheOtherBytes) {
  RunResult to_file = msxrun({"-p", "screen.png", "basic", "KEYS.BIN"}, "xy");
  EXPECT_EQ(to_file.out, "x\ny");
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  PngPixels png = read_png(read_file(folder_.file("screen.png")));
  ASSERT_TRUE(png.read) << png.message;
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 240u);
  auto pixel = [&](unsigned x, unsigned y) { return png.rgb.substr((y * png.width + x) * 3, 3); };
  const std::string dark_blue = bytes({84, 85, 237}), white = bytes({255, 255, 255});
  EXPECT_EQ(pixel(0, 0), dark_blue);
  unsigned white_pixels = 0;
  for (unsigned y = 24; y < 32; ++y) {
    for (unsigned x = 41 + 6; x < 41 + 12; ++x) white_pixels += pixel(x, y) == white;
  }
  EXPECT_GT(white_pixels, 4u) << "the x in the second column";

  RunResult after = msxrun({"-s-", "-p-", "basic", "KEYS.BIN"}, "xy");
  EXPECT_EQ(after.out.substr(0, 3 + KEYS_SCREEN.size()), "x\ny" + KEYS_SCREEN);
  EXPECT_EQ(after.out.substr(3 + KEYS_SCREEN.size()), read_file(folder_.file("screen.png")));
}

TEST_F(Msxrun, APictureThatCannotBeWrittenFailsTheRun) {
  RunResult no_folder = msxrun({"-p", "missing/screen.png", "basic", "KEYS.BIN"}, "xy");
  EXPECT_EQ(no_folder.out, "x\ny");
  EXPECT_EQ(no_folder.err, crlf("msxrun: cannot write the picture to missing/screen.png\n"));
  EXPECT_EQ(no_folder.status, 1);
}

// ---- Streams that the test talks to while msxrun runs ----

// The text with each run of decimal digits as one "#".
std::string with_numbers_as_hashes(const std::string& text) {
  std::string result;
  for (std::size_t at = 0; at < text.size(); ++at) {
    bool digit = text[at] >= '0' && text[at] <= '9';
    if (!digit) {
      result += text[at];
    } else if (at == 0 || text[at - 1] < '0' || text[at - 1] > '9') {
      result += '#';
    }
  }
  return result;
}

// A program run while the test writes its keys, reads what it prints and sends it signals.
class MsxrunLive : public Msxrun {
 protected:
  void SetUp() override {
    Msxrun::SetUp();
    // Prints "go", then runs on without end.
    put("GO.BIN",
        bload_of(0xC000, bytes({0x3E, 'g', 0xCD, 0xA2, 0x00, 0x3E, 'o', 0xCD, 0xA2, 0x00, 0x00, 0x18, 0xFD})));
    // Prints "?", reads a key and prints it.
    put("PROMPT.BIN", bload_of(0xC000, bytes({0x3E, '?', 0xCD, 0xA2, 0x00, 0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0xC9})));
  }
  std::unique_ptr<LiveRun> start(const std::vector<std::string>& arguments, bool terminal = false) {
    std::vector<std::string> words{MSXRUN};
    words.insert(words.end(), arguments.begin(), arguments.end());
    LiveOptions options;
    options.directory = folder_.path();
    options.terminal = terminal;
    return std::make_unique<LiveRun>(words, options);
  }
};

// The prompt reaches a pipe before msxrun waits for the key, which the test writes only once it
// has read the prompt.
TEST_F(MsxrunLive, ThePromptShowsBeforeTheKeyIsRead) {
  auto run = start({"basic", "PROMPT.BIN"});
  ASSERT_EQ(run->read_output_until("?"), "?");
  run->write_input("k");
  run->close_input();
  RunResult result = run->finish();
  EXPECT_EQ(result.out, "?k");
  EXPECT_EQ(result.status, 0) << result.err;
}

// What the program prints reaches a pipe while it still runs, within a tenth of a second; the
// test waits for it far longer, only so as not to wait for ever.
TEST_F(MsxrunLive, WhatTheProgramPrintsReachesAPipeWhileItRuns) {
  auto run = start({"-l", "1000000000000", "basic", "GO.BIN"});
  EXPECT_EQ(run->read_output_until("go"), "go");
  run->send_signal(SIGTERM);
  EXPECT_EQ(run->finish().signal, SIGTERM);
}

// A stop signal ends the run: what the program printed is kept, the screen written after it,
// one message names the signal, where the program was and the steps and frames taken, and
// msxrun ends as the signal ends a program.
TEST_F(MsxrunLive, AStopSignalKeepsTheOutputAndEndsMsxrunAsTheSignalDoes) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    auto run = start({"-l", "1000000000000", "-s", "-", "basic", "GO.BIN"});
    ASSERT_EQ(run->read_output_until("go"), "go");
    run->send_signal(signal_number);
    RunResult result = run->finish();
    const std::string name = signal_number == SIGINT ? "SIGINT" : signal_number == SIGTERM ? "SIGTERM" : "SIGHUP";
    EXPECT_EQ(result.out, "go go\n" + std::string(23, '\n')) << name;
    // Where the program was (the NOP or the jump of its loop) and the counts vary with the moment.
    std::string message = with_numbers_as_hashes(result.err);
    EXPECT_TRUE(
        message == "msxrun: GO.BIN: stopped by SIG" + name.substr(3) + " at C#AH after # steps and # frames\r\n" ||
        message == "msxrun: GO.BIN: stopped by SIG" + name.substr(3) + " at C#BH after # steps and # frames\r\n")
        << result.err;
    EXPECT_EQ(result.signal, signal_number) << name;
  }
}

// A signal that comes while msxrun waits for a key ends the wait, in CHGET.
TEST_F(MsxrunLive, AStopSignalEndsTheWaitForAKey) {
  auto run = start({"basic", "PROMPT.BIN"});
  ASSERT_EQ(run->read_output_until("?"), "?");
  run->send_signal(SIGTERM);
  RunResult result = run->finish();
  EXPECT_EQ(result.out, "?");
  EXPECT_EQ(result.err, crlf("msxrun: PROMPT.BIN: stopped by SIGTERM at 009FH after 4 steps and 0 frames\n"));
  EXPECT_EQ(result.signal, SIGTERM);
}

// A CR at the end of one read and a LF at the start of the next are one Enter key.
TEST_F(MsxrunLive, ACarriageReturnAndALineFeedReadApartAreOneEnter) {
  put("ECHO.ROM", cartridge(0x4000, 0x4010, bytes({0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0x18, 0xF8})));
  auto run = start({"rom", "ECHO.ROM"});
  run->write_input("a\r");
  ASSERT_EQ(run->read_output_until("a\r"), "a\r");
  run->write_input("\nb");
  run->close_input();
  RunResult result = run->finish();
  EXPECT_EQ(result.out, "a\rb");
  EXPECT_EQ(result.status, 0) << result.err;
}

// Looks for a key with CHSNS, prints "y" when one waits and "n" when none does, then reads a key
// and prints it.
const std::string LOOK_THEN_READ = bload_of(0xC000, bytes({0xCD, 0x9C, 0x00, 0x3E, 'n', 0x28, 0x02, 0x3E, 'y', 0xCD,
                                                        0xA2, 0x00, 0xCD, 0x9F, 0x00, 0xCD, 0xA2, 0x00, 0xC9}));

// On a pipe a look for a key waits to know whether one comes, so that a run does the same
// whenever the bytes arrive.
TEST_F(MsxrunLive, ALookForAKeyWaitsToKnowOnAPipe) {
  put("LOOK.BIN", LOOK_THEN_READ);
  RunResult result = msxrun({"basic", "LOOK.BIN"}, "k");
  EXPECT_EQ(result.out, "yk");
  EXPECT_EQ(result.status, 0) << result.err;
}

// ---- A terminal ----

// Prints "?", then echoes every key until "q", on which it returns.
const std::string ECHO_UNTIL_Q = bload_of(
    0xC000, bytes({0x3E, '?', 0xCD, 0xA2, 0x00, 0xCD, 0x9F, 0x00, 0xFE, 'q', 0xC8, 0xCD, 0xA2, 0x00, 0x18, 0xF5}));

// On a terminal each key reaches the program as it is typed, without Enter, and is not echoed
// (the program prints it once); its mode is put back at the end.
TEST_F(MsxrunLive, OnATerminalKeysComeAsTypedUnechoedAndTheModeIsPutBack) {
  put("ECHO.BIN", ECHO_UNTIL_Q);
  auto run = start({"basic", "ECHO.BIN"}, true);
  ASSERT_EQ(run->read_output_until("?"), "?");
  EXPECT_NE(run->terminal_mode(), run->terminal_mode_at_start());
  run->write_input("a");
  EXPECT_EQ(run->read_output_until("?a"), "?a");
  run->write_input("bq");
  RunResult result = run->finish();
  EXPECT_EQ(result.out, "?ab");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(run->terminal_mode(), run->terminal_mode_at_start());
}

// Ctrl+C typed on the terminal still sends SIGINT, which stops the run; the mode is put back.
TEST_F(MsxrunLive, OnATerminalCtrlCStopsTheRunAndTheModeIsPutBack) {
  put("ECHO.BIN", ECHO_UNTIL_Q);
  auto run = start({"basic", "ECHO.BIN"}, true);
  ASSERT_EQ(run->read_output_until("?"), "?");
  run->write_input("\x03");
  RunResult result = run->finish();
  EXPECT_EQ(result.signal, SIGINT);
  EXPECT_EQ(result.err, crlf("msxrun: ECHO.BIN: stopped by SIGINT at 009FH after 4 steps and 0 frames\n"));
  EXPECT_EQ(run->terminal_mode(), run->terminal_mode_at_start());
}

// On a terminal the Backspace key, which sends DEL (7FH), is the MSX's BS key (08H); and with
// frames asked for, frames pass while no key is typed, until the last ends the run.
TEST_F(MsxrunLive, OnATerminalBackspaceIsBsAndFramesPassWhileNoKeyIsTyped) {
  put("ECHO.BIN", ECHO_UNTIL_Q);
  auto run = start({"basic", "ECHO.BIN"}, true);
  ASSERT_EQ(run->read_output_until("?"), "?");
  run->write_input("\x7Fq");
  RunResult result = run->finish();
  EXPECT_EQ(result.out, "?\x08");
  EXPECT_EQ(result.status, 0) << result.err;
  auto framed = start({"-f", "50", "basic", "ECHO.BIN"}, true);
  RunResult waited = framed->finish();
  EXPECT_EQ(waited.out, "?");
  EXPECT_EQ(waited.status, 0) << waited.err;
}

// On a terminal a key waits only once it has been typed: the look finds none at once.
TEST_F(MsxrunLive, OnATerminalALookForAKeyDoesNotWait) {
  put("LOOK.BIN", LOOK_THEN_READ);
  auto run = start({"basic", "LOOK.BIN"}, true);
  ASSERT_EQ(run->read_output_until("n"), "n");
  run->write_input("k");
  RunResult result = run->finish();
  EXPECT_EQ(result.out, "nk");
  EXPECT_EQ(result.status, 0) << result.err;
}

}  // namespace
