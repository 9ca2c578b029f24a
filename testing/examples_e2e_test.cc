// The bundled example and the workflow the README walks through: the shipped HEX files are
// what a Z80 assembler makes of sorn's output and of the cartridge's source, the images and
// BLOAD files the README shows are what the tools make of them, and every command the README
// shows prints what it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing_support.h"

namespace {

const std::string EXAMPLES = std::string(TOOLSET_SOURCE_DIR) + "/examples/";

class Example : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"hello.asm", "hello_basic.hex", "hello_cpm.hex", "hello_rom.asm", "hello_rom.hex"}) {
      write_file(folder_.file(name), read_file(EXAMPLES + name));
    }
    options_.directory = folder_.path();
  }
  RunResult run(const std::string& program, const std::vector<std::string>& arguments) {
    return run_program(program, arguments, options_);
  }
  std::string first_bytes(const std::string& name, std::size_t count) {
    return read_file(folder_.file(name)).substr(0, count);
  }
  // What pasmo makes of the source, as the workflow runs it.
  std::string assembled(const std::string& source) {
    RunResult result = run_command({"pasmo", "--nocase", "--hex", source, "assembled.hex"}, options_);
    EXPECT_EQ(result.status, 0) << result.err;
    return read_file(folder_.file("assembled.hex"));
  }
  TemporaryFolder folder_;
  RunOptions options_;
};

TEST_F(Example, ShippedHexFilesAreTheAssembledOutputOfSorn) {
  if (!command_exists("pasmo")) GTEST_SKIP() << "pasmo (Debian package pasmo) is not installed";
  for (std::string target : {"basic", "cpm"}) {
    options_.output_file = folder_.file("hello_" + target + ".asm");
    ASSERT_EQ(run("sorn", {"hello.asm", "-" + target}).status, 0);
    options_.output_file.clear();
    EXPECT_EQ(assembled("hello_" + target + ".asm"), read_file(EXAMPLES + "hello_" + target + ".hex")) << target;
  }
}

TEST_F(Example, ShippedCartridgeHexFileIsTheAssembledSource) {
  if (!command_exists("pasmo")) GTEST_SKIP() << "pasmo (Debian package pasmo) is not installed";
  EXPECT_EQ(assembled("hello_rom.asm"), read_file(EXAMPLES + "hello_rom.hex"));
}

TEST_F(Example, TheBasicProgramBecomesABloadFileWithAJumpPlanted) {
  ASSERT_EQ(run("quilmorea", {"hello_basic.hex"}).out,
      crlf("start=8100 , ad_end=8135  ,size=0x36 (54)\noutput [hello_basic.bin]\n"));
  RunResult bload = run("fennawicka", {"-j8104", "hello_basic.bin", "HELLO.BIN"});
  EXPECT_EQ(bload.out, crlf("ORG=8100H , Load byte size=36H  ,Run address=8100H \n"
                            "write jump(JP) 8104H code 3bytes in ORG to ORG+2\n"
                            "output [HELLO.BIN]\n"));
  EXPECT_EQ(first_bytes("HELLO.BIN", 12), std::string("\xFE\x00\x81\x36\x00\x00\x81\xC3\x04\x81\x00\x21", 12));
  ASSERT_EQ(run("fennawicka", {"-b", "hello_basic.bin", "HELLOB.BIN"}).status, 0);
  EXPECT_EQ(first_bytes("HELLOB.BIN", 12), std::string("\xFE\x00\x81\x36\x00\x00\x81\xC3\xF6\x87\x00\x21", 12));
}

// The cartridge's image is its 16 KiB window, 4000H to 7FFFH: the header ("AB", then the init
// address 4010H) at its start, the program, then 00H up to the end. From 3FFFH on, every byte is
// one off.
TEST_F(Example, TheCartridgeBecomesA16KiBRomImage) {
  const std::string last_text = std::string("(from a cartridge at 4000H)\r\n", 30);  // with its 0 byte
  struct {
    const char* start;
    std::string report;
    std::size_t size;
    std::string first_bytes;
  } cases[] = {
      {"-s4000", "start=4000 , ad_end=7FFF  ,size=0x4000 (16384)\noutput [hello.rom]\n", 0x4000, "AB\x10\x40"},
      {"-s3FFF", "start=3FFF , ad_end=7FFF  ,size=0x4001 (16385)\noutput [hello.rom]\n", 0x4001,
          std::string("\0AB\x10", 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run("quilmorea", {c.start, "-e7FFF", "-o", "hello.rom", "hello_rom.hex"}).out, crlf(c.report));
    std::string image = read_file(folder_.file("hello.rom"));
    EXPECT_EQ(image.size(), c.size) << c.start;
    EXPECT_EQ(image.substr(0, 4), c.first_bytes) << c.start;
    std::size_t text = image.find(last_text);
    ASSERT_NE(text, std::string::npos) << c.start;
    EXPECT_EQ(image.find_first_not_of('\0', text + last_text.size()), std::string::npos) << c.start;
  }
}

TEST_F(Example, TheCpmProgramBecomesACommandFile) {
  ASSERT_EQ(run("quilmorea", {"-kCOM", "hello_cpm.hex"}).out,
      crlf("start=100 , ad_end=13A  ,size=0x3B (59)\noutput [hello_cpm.COM]\n"));
  EXPECT_EQ(first_bytes("hello_cpm.COM", 8), std::string("\x00\x00\x00\x00\x21\x19\x01\x7E", 8));
}

// ---- The README's shell sessions ----

// One command the README shows ("    $ command") and the lines shown under it.
struct ShownCommand {
  std::string command;
  std::vector<std::string> lines;
};

// The commands of every session in the README, in order: indented lines that begin with "$ ",
// each followed by the indented lines up to the next command or the end of the block.
std::vector<ShownCommand> readme_commands() {
  std::istringstream readme(read_file(std::string(TOOLSET_SOURCE_DIR) + "/README.md"));
  std::vector<ShownCommand> commands;
  bool in_session = false;
  for (std::string line; std::getline(readme, line);) {
    bool indented = line.compare(0, 4, "    ") == 0;
    if (indented && line.compare(4, 2, "$ ") == 0) {
      commands.push_back({line.substr(6), {}});
      in_session = true;
    } else if (indented && in_session) {
      commands.back().lines.push_back(line.substr(4));
    } else {
      in_session = false;
    }
  }
  return commands;
}

// The Debian packages of the other projects' programs that the README's sessions run.
const std::map<std::string, std::string> PACKAGES = {{"pasmo", "Debian package pasmo"},
    {"srec_cat", "Debian package srecord"}, {"objcopy", "Debian package binutils"},
    {"build/testing/msx_run", "Debian package libz80ex-dev"},
    {"testing/openmsx_screen.sh", "Debian packages openmsx, openmsx-data and cbios"}};

// Status of a command that found a tool it needs missing, as CTest takes it.
constexpr int SKIPPED = 77;

// Every command the README shows prints exactly the lines shown under it, run in order in one
// folder that holds the bundled example and, as build/ and testing/, this build's folder and
// the source tree's test helpers, with the toolset's programs first in PATH. A command whose
// program is not there (another project's tool that is not installed, a test program that was
// not built), or that ends with status 77 for want of a tool, is left out; the files it would
// make are shipped or made by other commands shown, and the test says what was left out.
TEST_F(Example, EveryCommandTheReadmeShowsPrintsWhatItShows) {
  ProgramsByPlainName programs;
  std::filesystem::create_directory_symlink(TOOLSET_BUILD_DIR, folder_.file("build"));
  std::filesystem::create_directory_symlink(std::string(TOOLSET_SOURCE_DIR) + "/testing", folder_.file("testing"));
  options_.environment = {programs.path_setting()};
  auto available = [&](const std::string& program) {
    if (program.find('/') != std::string::npos) return file_exists(folder_.file(program));
    return file_exists(programs.file(program)) || command_exists(program);
  };
  std::vector<ShownCommand> commands = readme_commands();
  ASSERT_GE(commands.size(), 10u) << "the README's sessions were not found";
  std::string left_out;
  auto leave_out = [&](const std::string& program) {
    auto package = PACKAGES.find(program);
    left_out += " " + program + (package != PACKAGES.end() ? " (" + package->second + ")" : "");
  };
  for (const ShownCommand& shown : commands) {
    std::string program = shown.command.substr(0, shown.command.find(' '));
    if (!available(program)) {
      leave_out(program);
      continue;
    }
    RunResult result = run_command({"sh", "-c", shown.command}, options_);
    if (result.status == SKIPPED) {
      leave_out(program);
      continue;
    }
    EXPECT_EQ(result.status, 0) << shown.command << "\n" << result.err;
    EXPECT_EQ(printed_lines(result.out), shown.lines) << shown.command;
  }
  if (!left_out.empty()) GTEST_SKIP() << "left out for want of their programs:" << left_out;
}

// ---- Failure in a Windows batch file ----

// The name by which Windows programs under wine know the file.
std::string windows_path(const std::string& path) {
  RunResult converted = run_windows_command({"winepath", "-w", path});
  EXPECT_EQ(converted.status, 0) << converted.err;
  return converted.out.substr(0, converted.out.find_last_not_of("\r\n") + 1);
}

// A failure ends with status -1, which cmd shows as ERRORLEVEL -1: "if errorlevel 1", true for
// 1 and above, misses it, while "if %ERRORLEVEL% NEQ 0" and "||" catch every failure, as the
// README and the manual pages advise. The batch file runs the program once for each test.
TEST(BatchFile, FailureIsCaughtByNeq0AndByOrButNotByErrorlevel1) {
  if (std::string why = why_no_windows_commands(); !why.empty()) GTEST_SKIP() << why;
  // The cmd of wine 8.0 runs the command after "||" whatever the status, after a success too;
  // there the line it shows after a successful run is expected as well.
  const bool or_always_runs = run_windows_command({"cmd", "/c", "ver > nul || echo runs"}).out == "runs\r\n";
  TemporaryFolder folder;
  write_file(folder.file("hello.hex"), read_file(EXAMPLES + "hello_cpm.hex"));
  write_file(folder.file("empty.hex"), ":00000001FF\n");
  write_file(folder.file("check.bat"), crlf("@echo off\n"
                                            "\"%~1\" %2 > nul 2> nul\n"
                                            "echo status %ERRORLEVEL%\n"
                                            "\"%~1\" %2 > nul 2> nul\n"
                                            "if errorlevel 1 echo errorlevel 1 sees a failure\n"
                                            "\"%~1\" %2 > nul 2> nul\n"
                                            "if %ERRORLEVEL% NEQ 0 echo NEQ 0 sees a failure\n"
                                            "\"%~1\" %2 > nul 2> nul || echo OR sees a failure\n"
                                            "exit /b 0\n"));
  const std::string program = windows_path(program_path("quilmorea"));
  struct Case {
    const char* input;
    std::string shown;
  };
  const Case cases[] = {
      {"missing.hex", "status -1\nNEQ 0 sees a failure\nOR sees a failure\n"},  // cannot be opened
      {"empty.hex", "status 8\nerrorlevel 1 sees a failure\nNEQ 0 sees a failure\nOR sees a failure\n"},
      {"hello.hex", or_always_runs ? "status 0\nOR sees a failure\n" : "status 0\n"},
  };
  RunOptions options;
  options.directory = folder.path();
  for (const Case& c : cases) {
    RunResult result = run_windows_command({"cmd", "/c", "check.bat", program, c.input}, options);
    EXPECT_EQ(result.out, crlf(c.shown)) << c.input;
    EXPECT_EQ(result.err, "") << c.input;
    EXPECT_EQ(result.status, 0) << c.input;
  }
}

}  // namespace
