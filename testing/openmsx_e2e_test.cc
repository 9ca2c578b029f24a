// The files the tools make, run on the emulator that MSX developers use: openMSX, as an MSX1
// with the free C-BIOS system ROMs, driven by msx_runner/msxrun-openmsx, which shows the text
// on the machine's screen once the program has come to rest. The example's cartridge boots and
// greets; the README's BLOAD program, loaded as BLOAD loads it, greets and returns to its caller,
// as does its -b form through code at 87F6H. The same checks fail for a ROM image that starts a
// byte early and for BLOAD headers with swapped words. A program that waits for a key in the
// BIOS's CHGET is at rest, keys are typed with -k, and standard output holds the screen's text
// alone. Skipped where openMSX or C-BIOS is missing (Debian packages openmsx, openmsx-data and
// cbios).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_workflow.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"

namespace {

const std::string SCREEN_RUNNER = source_path("msx_runner/msxrun-openmsx");
const std::string GREETING = EXAMPLE_GREETING;

// The example workflow's files in a folder, made by the programs under test, and run on openMSX.
class OpenMsx : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult check = run_command({"sh", SCREEN_RUNNER, "--check"});
    if (check.status == 77) GTEST_SKIP() << check.err;
    ASSERT_EQ(check.status, 0) << check.err;
    options_.directory = folder_.path();
  }
  void run(const std::string& program, const std::vector<std::string>& arguments) {
    RunResult result = run_program(program, arguments, options_);
    ASSERT_EQ(result.status, 0) << program << ": " << result.out << result.err;
  }
  void copy_example(const std::string& name) { write_file(folder_.file(name), shipped_example(name)); }
  // The HEX file of a source in the folder, as the README's workflow makes it.
  void assemble(const std::string& source, const std::string& hex) {
    ASSERT_EQ(assemble_or_take_shipped(source, hex, options_), "");
  }
  // hello_basic.bin, the image of the MSX-BASIC program at 8100H.
  void make_basic_image() {
    ASSERT_EQ(make_example_hex("basic", options_), "");
    ASSERT_NO_FATAL_FAILURE(run("quilmorea", {"hello_basic.hex"}));
  }
  // Runs the cartridge (cart) or the BLOAD file (bload) on openMSX: the lines on the screen, and
  // status 0 when the program came to rest where it should, 1 with the reason when it did not.
  RunResult screen_of(const std::string& kind, const std::string& file, const std::vector<std::string>& options = {}) {
    std::vector<std::string> words = {"sh", SCREEN_RUNNER};
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), {kind, file});
    return run_command(words, options_);
  }
  std::string bytes_of(const std::string& name) { return read_file(folder_.file(name)); }
  TemporaryFolder folder_;
  RunOptions options_;
};

bool shows(const RunResult& screen, const std::string& text) {
  for (const std::string& line : printed_lines(screen.out)) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// hello.rom, cut out of the HEX file from 4000H to 7FFFH, boots from slot A and rests in its own
// loop with the greeting on the screen. Cut from 3FFFH, the image is a byte off: C-BIOS finds
// no cartridge header and rests in its own loop, with no greeting.
TEST_F(OpenMsx, TheCartridgeBootsAndGreetsUnlessItsImageStartsAByteEarly) {
  copy_example("hello_rom.asm");
  ASSERT_NO_FATAL_FAILURE(assemble("hello_rom.asm", "hello_rom.hex"));
  ASSERT_NO_FATAL_FAILURE(run("quilmorea", {"-s4000", "-e7FFF", "-o", "hello.rom", "hello_rom.hex"}));
  RunResult booted = screen_of("cart", "hello.rom");
  EXPECT_EQ(booted.status, 0) << booted.err;
  EXPECT_EQ(printed_lines(booted.out), (std::vector<std::string>{GREETING, "(from a cartridge at 4000H)"}));

  ASSERT_NO_FATAL_FAILURE(run("quilmorea", {"-s3FFF", "-e7FFF", "-o", "cut.rom", "hello_rom.hex"}));
  RunResult cut = screen_of("cart", "cut.rom");
  EXPECT_EQ(cut.status, 1) << cut.err;
  EXPECT_NE(cut.err.find("outside the cartridge"), std::string::npos) << cut.err;
  EXPECT_FALSE(shows(cut, GREETING)) << cut.out;
}

// The screen's text goes out through the standard output that the runner was given, at its
// place: in a file that a shell's group of commands writes, it lands between the lines written
// before and after it, and the file holds what a pipe gets.
TEST_F(OpenMsx, TheScreenTextKeepsItsPlaceInAFileAsInAPipe) {
  copy_example("hello_rom.asm");
  ASSERT_NO_FATAL_FAILURE(assemble("hello_rom.asm", "hello_rom.hex"));
  ASSERT_NO_FATAL_FAILURE(run("quilmorea", {"-s4000", "-e7FFF", "-o", "hello.rom", "hello_rom.hex"}));
  const std::string group = "{ echo before; sh '" + SCREEN_RUNNER + "' cart hello.rom; echo after; }";
  const std::string expected = "before\n" + GREETING + "\n(from a cartridge at 4000H)\nafter\n";
  RunResult to_file = run_command({"sh", "-c", group + " > log"}, options_);
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(bytes_of("log"), expected);
  RunResult to_pipe = run_command({"sh", "-c", group + " | cat"}, options_);
  EXPECT_EQ(to_pipe.status, 0) << to_pipe.err;
  EXPECT_EQ(to_pipe.out, expected);
}

// -m picks another of the C-BIOS machines, on which the cartridge greets as well; a machine
// that is no C-BIOS machine is refused with status 2, one that openMSX lacks skipped (77).
TEST_F(OpenMsx, TheMachineIsAChoiceOfTheCBiosMachines) {
  copy_example("hello_rom.asm");
  ASSERT_NO_FATAL_FAILURE(assemble("hello_rom.asm", "hello_rom.hex"));
  ASSERT_NO_FATAL_FAILURE(run("quilmorea", {"-s4000", "-e7FFF", "-o", "hello.rom", "hello_rom.hex"}));
  RunResult msx2 = run_command({"sh", SCREEN_RUNNER, "-m", "C-BIOS_MSX2", "cart", "hello.rom"}, options_);
  if (msx2.status == 77) GTEST_SKIP() << msx2.err;
  EXPECT_EQ(msx2.status, 0) << msx2.err;
  EXPECT_EQ(printed_lines(msx2.out), (std::vector<std::string>{GREETING, "(from a cartridge at 4000H)"}));
  RunResult other = run_command({"sh", SCREEN_RUNNER, "-m", "Panasonic_FS-A1GT", "cart", "hello.rom"}, options_);
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.err.find("msxrun-openmsx: Panasonic_FS-A1GT is no C-BIOS machine"), 0u) << other.err;
  RunResult missing = run_command({"sh", SCREEN_RUNNER, "-m", "C-BIOS_NONE", "--check"}, options_);
  EXPECT_EQ(missing.status, 77) << missing.err;
}

// The README's HELLO.BIN (a JP 8104H planted by -j), loaded at 8100H and called there, prints
// the greeting and returns. With -b, the JP goes to 87F6H, where the start-up code of the C
// run-time would be; here code put there prints a "*" and goes on at the program's start.
TEST_F(OpenMsx, TheReadmeBloadProgramGreetsAndReturnsWithEitherJump) {
  ASSERT_NO_FATAL_FAILURE(make_basic_image());
  ASSERT_NO_FATAL_FAILURE(run("fennawicka", {"-j8104", "hello_basic.bin", "HELLO.BIN"}));
  std::string to_87f6h = bytes_of("hello_basic.bin");
  to_87f6h.resize(0x87F6 - 0x8100, '\0');
  to_87f6h += std::string(
      "\x3E*"          // 87F6 ld   a,'*'
      "\xCD\xA2\x00"   // 87F8 call 00A2h  ; CHPUT
      "\xC3\x04\x81",  // 87FB jp   8104h
      8);
  write_file(folder_.file("to_87f6h.bin"), to_87f6h);
  ASSERT_NO_FATAL_FAILURE(run("fennawicka", {"-b", "to_87f6h.bin", "HELLOB.BIN"}));
  struct {
    const char* file;
    std::string shown;
  } cases[] = {{"HELLO.BIN", GREETING}, {"HELLOB.BIN", "*" + GREETING}};
  for (const auto& c : cases) {
    RunResult screen = screen_of("bload", c.file);
    EXPECT_EQ(screen.status, 0) << c.file << ": " << screen.err;
    EXPECT_EQ(printed_lines(screen.out), std::vector<std::string>{c.shown}) << c.file;
  }
}

// The loader reads the header as fennawick writes it. With the words swapped, the greeting does
// not appear: with each word's bytes swapped the data go to 0081H, into the system ROM; with the
// load size and the run address swapped, the call goes to 0036H, into the BIOS.
TEST_F(OpenMsx, ABloadHeaderWithSwappedWordsShowsNoGreeting) {
  ASSERT_NO_FATAL_FAILURE(make_basic_image());
  ASSERT_NO_FATAL_FAILURE(run("fennawicka", {"-j8104", "hello_basic.bin", "HELLO.BIN"}));
  const std::string file = bytes_of("HELLO.BIN"), header = file.substr(0, 7), data = file.substr(7);
  struct {
    const char* what;
    std::string header;
  } cases[] = {
      {"each word high byte first", {header[0], header[2], header[1], header[4], header[3], header[6], header[5]}},
      {"the load size and the run address swapped", header.substr(0, 3) + header.substr(5, 2) + header.substr(3, 2)},
  };
  for (const auto& c : cases) {
    write_file(folder_.file("SWAPPED.BIN"), c.header + data);
    RunResult screen = screen_of("bload", "SWAPPED.BIN");
    EXPECT_FALSE(shows(screen, GREETING)) << c.what << ":\n" << screen.out;
  }
}

// A cartridge that clears SCREEN 1 (INIT32), prints "?", then waits for keys in CHGET, printing
// each and "E" for the Enter key.
std::string keys_cartridge() {
  const std::string code(
      "\xCD\x6F\x00"  // 4010 call 006Fh    ; INIT32
      "\x3E?"         // 4013 ld   a,'?'
      "\xCD\xA2\x00"  // 4015 call 00A2h    ; CHPUT
      "\xCD\x9F\x00"  // 4018 call 009Fh    ; CHGET
      "\xFE\x0D"      // 401B cp   0Dh
      "\x20\x02"      // 401D jr   nz,4021h
      "\x3E"
      "E"             // 401F ld   a,'E'
      "\xCD\xA2\x00"  // 4021 call 00A2h
      "\x18\xF2",     // 4024 jr   4018h
      22);
  std::string image(0x4000, '\0');
  image.replace(0, 4, "AB\x10\x40");
  image.replace(0x10, code.size(), code);
  return image;
}

// A program waiting for a key in CHGET, the most common state of an MSX program, is at rest: a
// cartridge then ends its run as it should, a BLOAD program has not returned. The keys of -k are
// typed first, a line feed as the Enter key and a CR LF as one, as msxrun takes them.
TEST_F(OpenMsx, AProgramWaitingInChgetIsAtRestOnceTheKeysAreTyped) {
  write_file(folder_.file("keys.rom"), keys_cartridge());
  RunResult waiting = screen_of("cart", "keys.rom");
  EXPECT_EQ(waiting.status, 0) << waiting.err;
  EXPECT_EQ(printed_lines(waiting.out), std::vector<std::string>{"  ?"});
  for (const char* keys : {"ab\nc", "ab\r\nc"}) {
    write_file(folder_.file("keys.txt"), keys);
    RunResult typed = screen_of("cart", "keys.rom", {"-k", "keys.txt"});
    EXPECT_EQ(typed.status, 0) << typed.err;
    EXPECT_EQ(printed_lines(typed.out), std::vector<std::string>{"  ?abEc"});
  }
  write_file(folder_.file("PROMPT.BIN"),
      std::string("\xFE\x00\xC0\x0C\x00\x00\xC0"  // BLOAD header: C000H, 12 bytes, run at C000H
                  "\x3E?"                         // ld   a,'?'
                  "\xCD\xA2\x00"                  // call 00A2h  ; CHPUT
                  "\xCD\x9F\x00"                  // call 009Fh  ; CHGET
                  "\xCD\xA2\x00"                  // call 00A2h
                  "\xC9",                         // ret
          19));
  RunResult not_returned = screen_of("bload", "PROMPT.BIN");
  EXPECT_EQ(not_returned.status, 1);
  EXPECT_NE(not_returned.err.find("msxrun-openmsx: the program did not return: it waits for a key in CHGET"),
      std::string::npos)
      << not_returned.err;
  write_file(folder_.file("key.txt"), "k");
  RunResult returned = screen_of("bload", "PROMPT.BIN", {"-k", "key.txt"});
  EXPECT_EQ(returned.status, 0) << returned.err;
  EXPECT_EQ(printed_lines(returned.out), std::vector<std::string>{"?k"});
  RunResult no_keys = screen_of("bload", "PROMPT.BIN", {"-k", "missing.txt"});
  EXPECT_EQ(no_keys.status, 2);
  EXPECT_EQ(no_keys.err, "msxrun-openmsx: cannot read missing.txt\n");
}

// With -p, standard output holds the screen's text alone: the line in which openMSX names the
// picture goes to standard error. The picture needs openMSX's SDL renderer.
TEST_F(OpenMsx, StandardOutputHoldsTheScreenAloneWhenAPictureIsSaved) {
  copy_example("hello_rom.asm");
  ASSERT_NO_FATAL_FAILURE(assemble("hello_rom.asm", "hello_rom.hex"));
  ASSERT_NO_FATAL_FAILURE(run("quilmorea", {"-s4000", "-e7FFF", "-o", "hello.rom", "hello_rom.hex"}));
  RunResult pictured = screen_of("cart", "hello.rom", {"-p", "hello.png"});
  if (pictured.status == 2 && pictured.err.find("no picture") != std::string::npos) {
    GTEST_SKIP() << "openMSX's SDL renderer cannot draw here: " << pictured.err;
  }
  EXPECT_EQ(pictured.status, 0) << pictured.err;
  EXPECT_EQ(pictured.out, GREETING + "\n(from a cartridge at 4000H)\n");
  EXPECT_NE(pictured.err.find("hello.png"), std::string::npos) << pictured.err;
  EXPECT_TRUE(file_exists(folder_.file("hello.png")));
}

}  // namespace
