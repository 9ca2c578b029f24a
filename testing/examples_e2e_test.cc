// The bundled example and the workflow the README walks through: the shipped HEX files are
// what a Z80 assembler makes of sorn's output, the images and BLOAD files the README shows are
// what the tools make of them, and every command the README shows prints what it shows.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing_support.h"

namespace {

const std::string EXAMPLES = std::string(TOOLSET_SOURCE_DIR) + "/examples/";

class Example : public ::testing::Test {
 protected:
  // A copy of every file in examples/, as the README's workflow makes one.
  void SetUp() override {
    for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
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
  TemporaryFolder folder_;
  RunOptions options_;
};

TEST_F(Example, ShippedHexFilesAreTheAssembledOutputOfSorn) {
  if (!command_exists("pasmo")) GTEST_SKIP() << "pasmo (Debian package pasmo) is not installed";
  for (std::string target : {"basic", "cpm"}) {
    options_.output_file = folder_.file("hello_" + target + ".asm");
    ASSERT_EQ(run("sorn", {"hello.asm", "-" + target}).status, 0);
    options_.output_file.clear();
    RunResult assembled =
        run_command({"pasmo", "--nocase", "--hex", "hello_" + target + ".asm", "assembled.hex"}, options_);
    ASSERT_EQ(assembled.status, 0) << assembled.err;
    EXPECT_EQ(read_file(folder_.file("assembled.hex")), read_file(EXAMPLES + "hello_" + target + ".hex")) << target;
  }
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

// The commands of every session in a README of the source tree, in order: indented lines that
// begin with the prompt (the command is its group 1), each followed by the indented lines up to
// the next command or the end of the block.
std::vector<ShownCommand> shown_commands(const std::string& readme_name, const std::regex& prompt) {
  std::istringstream readme(read_file(std::string(TOOLSET_SOURCE_DIR) + "/" + readme_name));
  std::vector<ShownCommand> commands;
  bool in_session = false;
  for (std::string line; std::getline(readme, line);) {
    bool indented = line.compare(0, 4, "    ") == 0;
    std::smatch command;
    std::string text = indented ? line.substr(4) : "";
    if (indented && std::regex_match(text, command, prompt)) {
      commands.push_back({command[1], {}});
      in_session = true;
    } else if (indented && in_session) {
      commands.back().lines.push_back(text);
    } else {
      in_session = false;
    }
  }
  return commands;
}

// The shell sessions of README.md: "$ command".
std::vector<ShownCommand> readme_commands() { return shown_commands("README.md", std::regex(R"(\$ (.*))")); }

// The lines of a command's output, each without its line end (LF, or the programs' CR LF).
std::vector<std::string> printed_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream text(output);
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The Debian packages of the programs that the README's sessions run besides the toolset's.
const std::map<std::string, std::string> PACKAGES = {{"pasmo", "pasmo"}, {"srec_cat", "srecord"},
    {"objcopy", "binutils"}, {"sdcc", "sdcc"}, {"makebin", "sdcc"}, {"msx_run", "libz80ex-dev"}};

// The words of a command that may name files: those with a dot that are no options.
std::vector<std::string> file_words(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream text(command);
  for (std::string word; text >> word;) {
    if (word.find('.') != std::string::npos && word[0] != '-') words.push_back(word);
  }
  return words;
}

// Every command the README shows prints exactly the lines shown under it, run in order in one
// folder that holds a copy of examples/, as the README says, with the toolset's programs first
// in PATH and then build/testing (msx_run). A command whose program is not there (another
// project's tool that is not installed, a test program that was not built) is left out, and
// so is every later command that names a file that only a command left out would have made;
// the test says what was left out.
TEST_F(Example, EveryCommandTheReadmeShowsPrintsWhatItShows) {
  // The programs under test by their plain names, through the runner where there is one (wine).
  TemporaryFolder programs;
  const char* runner = std::getenv("TOOLSET_RUNNER");
  for (const char* name : {"sorn", "quilmore", "quilmorea", "fennawick", "fennawicka"}) {
    write_file(programs.file(name),
        std::string("#!/bin/sh\nexec ") + (runner ? runner : "") + " '" + program_path(name) + "' \"$@\"\n");
    chmod(programs.file(name).c_str(), 0755);
  }
  const std::string test_programs = std::string(TOOLSET_BUILD_DIR) + "/testing";
  const char* path = std::getenv("PATH");
  options_.environment = {"PATH=" + programs.path() + ":" + test_programs + ":" + (path ? path : "/usr/bin:/bin")};
  auto available = [&](const std::string& program) {
    return file_exists(programs.file(program)) || file_exists(test_programs + "/" + program) || command_exists(program);
  };
  std::vector<ShownCommand> commands = readme_commands();
  ASSERT_GE(commands.size(), 10u) << "the README's sessions were not found";
  std::string left_out;
  std::set<std::string> unmade;  // files that only commands left out would have made
  for (const ShownCommand& shown : commands) {
    std::string program = shown.command.substr(0, shown.command.find(' '));
    std::vector<std::string> files = file_words(shown.command);
    bool needs_unmade = std::any_of(files.begin(), files.end(), [&](const std::string& f) { return unmade.count(f); });
    if (!available(program) || needs_unmade) {
      auto package = PACKAGES.find(program);
      left_out += "\n  " + shown.command;
      if (!available(program)) {
        left_out += " (" + program + (package != PACKAGES.end() ? ", Debian package " + package->second : "") + ")";
      }
      for (const std::string& file : files) {
        if (!file_exists(folder_.file(file))) unmade.insert(file);
      }
      continue;
    }
    RunResult result = run_command({"sh", "-c", shown.command}, options_);
    EXPECT_EQ(result.status, 0) << shown.command << "\n" << result.err;
    EXPECT_EQ(printed_lines(result.out), shown.lines) << shown.command;
  }
  if (!left_out.empty()) GTEST_SKIP() << "left out for want of their programs:" << left_out;
}

// ---- The README for Windows ----

// Every cmd session of the README for Windows (a prompt such as C:\folder\examples>, then the
// command) prints exactly the lines shown under it, run by wine's cmd in a folder that holds a
// copy of examples/, with the Windows programs on the PATH that wine gives it (WINEPATH).
TEST_F(Example, EveryCmdCommandTheWindowsReadmeShowsPrintsWhatItShows) {
  if (std::string why = why_no_windows_commands(); !why.empty()) GTEST_SKIP() << why;
  const std::string programs = std::filesystem::path(program_path("sorn")).parent_path().string();
  RunResult folder = run_windows_command({"winepath", "-w", programs});
  ASSERT_EQ(folder.status, 0) << folder.err;
  options_.environment = {"WINEPATH=" + folder.out.substr(0, folder.out.find_last_not_of("\r\n") + 1)};
  std::vector<ShownCommand> commands =
      shown_commands("packaging/README-windows.txt", std::regex(R"([A-Z]:\\[^>]*>(.*))"));
  ASSERT_GE(commands.size(), 4u) << "the sessions of the README for Windows were not found";
  for (const ShownCommand& shown : commands) {
    RunResult result = run_windows_command({"cmd", "/c", shown.command}, options_);
    EXPECT_EQ(result.status, 0) << shown.command << "\n" << result.err;
    EXPECT_EQ(printed_lines(result.out), shown.lines) << shown.command;
  }
  EXPECT_EQ(read_file(folder_.file("hello_basic.asm")), run("sorn", {"hello.asm", "-basic"}).out);
}

// ---- Failure in a Windows batch file ----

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
  RunResult path = run_windows_command({"winepath", "-w", program_path("quilmorea")});
  ASSERT_EQ(path.status, 0) << path.err;
  const std::string program = path.out.substr(0, path.out.find_last_not_of("\r\n") + 1);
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
