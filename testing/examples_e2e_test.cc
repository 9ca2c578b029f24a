// The bundled example and the workflow the README walks through: the shipped HEX files are
// what a Z80 assembler makes of sorn's output and of the cartridge's source, the images and
// BLOAD files the README shows are what the tools make of them, every command the README and
// the documents of docs/ show prints what it shows, and the example's Makefile, build.bat under
// wine and the CI recipe of examples/ci/ build it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "example_workflow.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"
#include "text_bytes.h"
#include "windows_build.h"

namespace {

class Example : public ::testing::Test {
 protected:
  // A copy of every file in examples/, as the README's workflow makes one.
  void SetUp() override {
    make_folder_contents(folder_.path(), folder_contents(source_path("examples")));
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
    EXPECT_EQ(assemble(source, "assembled.hex", options_), "");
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
    EXPECT_EQ(assembled("hello_" + target + ".asm"), shipped_example("hello_" + target + ".hex")) << target;
  }
}

TEST_F(Example, ShippedCartridgeHexFileIsTheAssembledSource) {
  if (!command_exists("pasmo")) GTEST_SKIP() << "pasmo (Debian package pasmo) is not installed";
  EXPECT_EQ(assembled("hello_rom.asm"), shipped_example("hello_rom.hex"));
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

// ---- The shell sessions of the README and of docs/ ----

// One command a document shows ("    $ command") and the lines shown under it.
struct ShownCommand {
  std::string command;
  std::vector<std::string> lines;
};

// Where the command begins in a line of a session that starts with a prompt, or npos for a line
// that does not.
using PromptEnd = std::size_t (*)(const std::string& line);

// A shell's prompt: "$ ".
std::size_t after_shell_prompt(const std::string& line) { return line.rfind("$ ", 0) == 0 ? 2 : std::string::npos; }

// A cmd prompt: a drive, its folder and ">", as in C:\msx\examples>.
std::size_t after_cmd_prompt(const std::string& line) {
  if (line.size() < 3 || line[0] < 'A' || line[0] > 'Z' || line.compare(1, 2, ":\\") != 0) return std::string::npos;
  std::size_t end = line.find('>');
  return end == std::string::npos ? end : end + 1;
}

// The commands of every session in a document of the source tree, in order: indented lines that
// begin with the prompt, each followed by the indented lines up to the next command or the end
// of the block.
std::vector<ShownCommand> shown_commands(const std::string& document, PromptEnd prompt_end) {
  std::istringstream text(read_file(source_path(document)));
  std::vector<ShownCommand> commands;
  bool in_session = false;
  for (std::string line; std::getline(text, line);) {
    bool indented = line.compare(0, 4, "    ") == 0;
    std::string shown = indented ? line.substr(4) : "";
    std::size_t command = indented ? prompt_end(shown) : std::string::npos;
    if (command != std::string::npos) {
      commands.push_back({shown.substr(command), {}});
      in_session = true;
    } else if (indented && in_session) {
      commands.back().lines.push_back(shown);
    } else {
      in_session = false;
    }
  }
  return commands;
}

// A document whose shell sessions the tests run, and the document whose sessions run before
// them in the same folder, as its reader has run them (none: the document starts from a copy of
// examples/).
struct SessionDocument {
  const char* name;
  const char* runs_after;
};

const SessionDocument SESSION_DOCUMENTS[] = {
    {"README.md", nullptr},
    {"docs/other-tools.md", "README.md"},
};

// The documents that the tests look for shell sessions in: the README and those of docs/.
std::vector<std::string> documents_of_the_tree() {
  std::vector<std::string> names = {"README.md"};
  for (const auto& entry : std::filesystem::directory_iterator(source_path("docs"))) {
    if (entry.path().extension() == ".md") names.push_back("docs/" + entry.path().filename().string());
  }
  return names;
}

// A document that shows shell sessions without a test to run them would let them drift.
TEST(ShownSessions, EveryDocumentThatShowsThemIsRun) {
  std::set<std::string> run;
  for (const SessionDocument& document : SESSION_DOCUMENTS) run.insert(document.name);
  for (const std::string& name : documents_of_the_tree()) {
    if (!shown_commands(name, after_shell_prompt).empty()) {
      EXPECT_EQ(run.count(name), 1u) << name;
    }
  }
}

// The Debian packages of the programs that the sessions run besides the toolset's.
const std::map<std::string, std::string> PACKAGES = {{"pasmo", "Debian package pasmo"},
    {"srec_cat", "Debian package srecord"}, {"objcopy", "Debian package binutils"}, {"sdcc", "Debian package sdcc"},
    {"makebin", "Debian package sdcc"}, {"msxrun", "Debian package libz80ex-dev"},
    {"msxrun-openmsx", "Debian packages openmsx, openmsx-data and cbios"}};

// Status of a command that found a tool it needs missing, as CTest takes it.
constexpr int SKIPPED = 77;

// The words of a command that may name files: those with a dot that are no options.
std::vector<std::string> file_words(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream text(command);
  for (std::string word; text >> word;) {
    if (word.find('.') != std::string::npos && word[0] != '-') words.push_back(word);
  }
  return words;
}

// A document's sessions run as its reader runs them: in order, in one folder that holds a copy
// of examples/, with the toolset's programs first in PATH, then the build's bin/ (msxrun) and the
// source tree's msx_runner/ (msxrun-openmsx). A command whose program is not there (another
// project's tool that is not installed, a test program that was not built), or that ends with
// status 77 for want of a tool, is left out, and so is every later command that names a file
// that only a command left out would have made.
class ShownSessions : public Example, public ::testing::WithParamInterface<SessionDocument> {
 protected:
  void SetUp() override {
    Example::SetUp();
    options_.environment = {programs_.path_setting(helpers_)};
  }
  // Runs the commands; where checked, each must end with status 0 and print exactly the lines
  // shown under it, and those left out are named in left_out_.
  void run_commands(const std::vector<ShownCommand>& commands, bool checked) {
    for (const ShownCommand& shown : commands) {
      std::string program = shown.command.substr(0, shown.command.find(' '));
      std::vector<std::string> files = file_words(shown.command);
      bool needs_unmade =
          std::any_of(files.begin(), files.end(), [&](const std::string& f) { return unmade_.count(f); });
      if (!available(program) || needs_unmade) {
        leave_out(shown.command, program, files, checked);
        continue;
      }
      RunResult result = run_command({"sh", "-c", shown.command}, options_);
      if (result.status == SKIPPED) {
        leave_out(shown.command, program, files, checked);
        continue;
      }
      if (!checked) continue;
      EXPECT_EQ(result.status, 0) << shown.command << "\n" << result.err;
      EXPECT_EQ(printed_lines(result.out), shown.lines) << shown.command;
    }
  }
  std::string left_out_;

 private:
  bool available(const std::string& program) const {
    auto in_helpers = [&](const std::string& folder) { return file_exists(folder + "/" + program); };
    return file_exists(programs_.file(program)) || std::any_of(helpers_.begin(), helpers_.end(), in_helpers) ||
           command_exists(program);
  }
  void leave_out(
      const std::string& command, const std::string& program, const std::vector<std::string>& files, bool checked) {
    if (checked) {
      left_out_ += "\n  " + command;
      if (auto package = PACKAGES.find(program); package != PACKAGES.end()) left_out_ += " (" + package->second + ")";
    }
    for (const std::string& file : files) {
      if (!file_exists(folder_.file(file))) unmade_.insert(file);
    }
  }
  ProgramsByPlainName programs_;
  const std::vector<std::string> helpers_ = {std::string(TOOLSET_BUILD_DIR) + "/bin", source_path("msx_runner")};
  std::set<std::string> unmade_;  // files that only commands left out would have made
};

// Every command the document shows prints exactly the lines shown under it, after the commands
// of the document it follows have run (unchecked: that document's own case checks them). The
// test says what was left out.
TEST_P(ShownSessions, EveryCommandPrintsWhatItShows) {
  const SessionDocument& document = GetParam();
  std::vector<ShownCommand> commands = shown_commands(document.name, after_shell_prompt);
  ASSERT_GE(commands.size(), 10u) << "the sessions of " << document.name << " were not found";
  if (document.runs_after != nullptr) run_commands(shown_commands(document.runs_after, after_shell_prompt), false);
  run_commands(commands, true);
  if (!left_out_.empty()) GTEST_SKIP() << "left out for want of their programs:" << left_out_;
}

INSTANTIATE_TEST_SUITE_P(Documents, ShownSessions, ::testing::ValuesIn(SESSION_DOCUMENTS), CaseName());

// ---- examples/run.sh ----

// examples/run.sh run on a build folder of its own, whose bin/ leads to the programs under test,
// so that what it writes (example/) stays in it.
class ExampleScript : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_windows_build()) GTEST_SKIP() << "examples/run.sh runs the programs of a Linux build";
    std::filesystem::create_directory_symlink(programs_folder(), build_.file("bin"));
    options_.directory = build_.path();
  }
  // Runs the script with its standard output and standard error sent as the shell text says.
  RunResult run_script(const std::string& redirection) {
    return run_command({"sh", "-c", "sh '" + source_path("examples/run.sh") + "' . " + redirection}, options_);
  }
  TemporaryFolder build_;
  RunOptions options_;
};

// Each step's output, the openMSX runs' screens among them, keeps its place in a log file:
// the log through a file is the log through a pipe.
TEST_F(ExampleScript, WritesTheSameLogToAFileAsToAPipe) {
  RunResult to_file = run_script("> log 2>&1");
  ASSERT_EQ(to_file.status, 0) << read_file(build_.file("log"));
  RunResult to_pipe = run_script("2>&1 | cat");
  ASSERT_EQ(to_pipe.status, 0) << to_pipe.out;
  EXPECT_NE(to_pipe.out.find("Files written to"), std::string::npos) << to_pipe.out;
  EXPECT_EQ(read_file(build_.file("log")), to_pipe.out);
}

// The sources that the script has sorn prepare hold sorn's output alone: the command shown in
// the log goes to the log, not into the redirected file.
TEST_F(ExampleScript, ThePreparedSourcesAreSornsOwnOutput) {
  RunResult script = run_script("> log 2>&1");
  ASSERT_EQ(script.status, 0) << read_file(build_.file("log"));
  RunOptions in_example;
  in_example.directory = build_.file("example");
  for (std::string target : {"cpm", "basic"}) {
    RunResult sorn = run_program("sorn", {"hello.asm", "-" + target}, in_example);
    ASSERT_EQ(sorn.status, 0) << target;
    EXPECT_EQ(read_file(build_.file("example/hello_" + target + ".asm")), sorn.out) << target;
  }
  EXPECT_NE(read_file(build_.file("log")).find("sorn hello.asm -cpm > hello_cpm.asm\n"), std::string::npos);
}

// ---- The README for Windows ----

// The name by which Windows programs under wine know the file.
std::string windows_path(const std::string& path) {
  RunResult converted = run_windows_command({"winepath", "-w", path});
  EXPECT_EQ(converted.status, 0) << converted.err;
  return converted.out.substr(0, converted.out.find_last_not_of("\r\n") + 1);
}

// Every cmd session of the README for Windows (a prompt such as C:\folder\examples>, then the
// command) prints exactly the lines shown under it, run by wine's cmd in a folder that holds a
// copy of examples/, with the Windows programs on the PATH that wine gives it (WINEPATH).
TEST_F(Example, EveryCmdCommandTheWindowsReadmeShowsPrintsWhatItShows) {
  if (std::string why = why_no_windows_commands(); !why.empty()) GTEST_SKIP() << why;
  const std::string programs = windows_path(programs_folder());
  ASSERT_FALSE(programs.empty());
  options_.environment = {"WINEPATH=" + programs};
  std::vector<ShownCommand> commands = shown_commands("packaging/README-windows.txt", after_cmd_prompt);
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
  write_file(folder.file("hello.hex"), shipped_example("hello_cpm.hex"));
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

// ---- The example's Makefile, and build.bat that does the same on Windows ----

// The files that the Makefile and build.bat make.
const char* const MADE_FILES[] = {"hello_cpm.asm", "hello_basic.asm", "hello_cpm.hex", "hello_basic.hex",
    "hello_rom.hex", "hello_cpm.COM", "hello_basic.bin", "HELLO.BIN", "hello.rom"};
const char* const SHIPPED_HEX_FILES[] = {"hello_cpm.hex", "hello_basic.hex", "hello_rom.hex"};

// Why the Makefile cannot run here, or empty when it can.
std::string why_no_make() {
  if (!command_exists("make")) return "make (Debian package make) is not installed";
  if (!command_exists("pasmo")) return "pasmo (Debian package pasmo) is not installed";
  return "";
}

// What a project copies to build with the Makefile: the Makefile, the two sources and the texts
// that make check expects the programs to print.
const char* const MAKEFILE_PROJECT[] = {
    "Makefile", "hello.asm", "hello_rom.asm", "hello_cpm.expected", "hello_basic.expected", "hello_rom.expected"};

void copy_makefile_project(const std::string& folder) {
  for (const char* name : MAKEFILE_PROJECT) {
    write_file(folder + "/" + name, shipped_example(name));
  }
}

// A copy of the Makefile's project in a folder of its own, run with the programs under test by
// their plain names.
class ExampleMakefile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = why_no_make(); !why.empty()) GTEST_SKIP() << why;
    copy_makefile_project(folder_.path());
    options_.directory = folder_.path();
    options_.environment = {programs_.path_setting()};
  }
  RunResult make(const std::string& arguments = "-j2") {
    return run_command({"sh", "-c", "make " + arguments}, options_);
  }
  // Each file of the folder and the time it was last written.
  std::map<std::string, std::filesystem::file_time_type> files() {
    std::map<std::string, std::filesystem::file_time_type> times;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      times[entry.path().filename().string()] = entry.last_write_time();
    }
    return times;
  }
  ProgramsByPlainName programs_;
  TemporaryFolder folder_;
  RunOptions options_;
};

// The Makefile makes the workflow's files: pasmo's HEX files as shipped, and the images and the
// BLOAD file with the bytes that the workflow shows. Run again, it has nothing to do; make clean
// leaves the project as it was copied.
TEST_F(ExampleMakefile, MakesTheWorkflowsFilesThenHasNothingToDo) {
  const auto copied = files();
  RunResult first = make();
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  for (const char* hex : SHIPPED_HEX_FILES) EXPECT_EQ(read_file(folder_.file(hex)), shipped_example(hex)) << hex;
  struct {
    const char* name;
    std::size_t size;
    std::string first_bytes;
  } products[] = {
      {"hello_cpm.COM", 59, std::string("\0\0\0\0\x21\x19\x01\x7E", 8)},
      {"hello_basic.bin", 54, std::string("\0\0\0\0\x21\x14\x81\x7E", 8)},
      {"HELLO.BIN", 61, std::string("\xFE\x00\x81\x36\x00\x00\x81\xC3\x04\x81\x00\x21", 12)},
      {"hello.rom", 0x4000, "AB\x10\x40"},
  };
  for (const auto& product : products) {
    std::string bytes = read_file(folder_.file(product.name));
    EXPECT_EQ(bytes.size(), product.size) << product.name;
    EXPECT_EQ(bytes.substr(0, product.first_bytes.size()), product.first_bytes) << product.name;
  }
  EXPECT_EQ(read_file(folder_.file("HELLO.BIN")).substr(10), read_file(folder_.file("hello_basic.bin")).substr(3));

  const auto made = files();
  EXPECT_EQ(made.size(), copied.size() + std::size(MADE_FILES));
  RunResult again = make();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(files(), made) << "make ran again:\n" << again.out;
  EXPECT_EQ(make("-q").status, 0) << "make -q sees work left";

  ASSERT_EQ(make("clean").status, 0);
  EXPECT_EQ(files(), copied);
}

// A mistyped switch makes sorn write its help screen, which the redirection puts into the
// target. .DELETE_ON_ERROR: has make delete it, so that the next make cannot take it for up to
// date; without that line the help screen stays behind as the prepared source.
TEST_F(ExampleMakefile, AFailedStepLeavesNoTargetBehind) {
  const std::string shipped = shipped_example("Makefile");
  const std::string step = "$(NAME).asm -cpm", rule = ".DELETE_ON_ERROR:\n";
  ASSERT_NE(shipped.find(step), std::string::npos);
  ASSERT_NE(shipped.find(rule), std::string::npos);
  std::string mistyped = shipped;
  mistyped.replace(mistyped.find(step), step.size(), "$(NAME).asm -cmp");
  std::string without_rule = mistyped;
  without_rule.erase(without_rule.find(rule), rule.size());
  struct {
    const char* what;
    std::string makefile;
    bool left_behind;
  } cases[] = {{"the Makefile as shipped", mistyped, false}, {"without .DELETE_ON_ERROR:", without_rule, true}};
  for (const auto& c : cases) {
    std::filesystem::remove(folder_.file("hello_cpm.asm"));
    write_file(folder_.file("Makefile"), c.makefile);
    EXPECT_NE(make().status, 0) << c.what;
    EXPECT_EQ(file_exists(folder_.file("hello_cpm.asm")), c.left_behind) << c.what;
    if (c.left_behind) {
      EXPECT_EQ(read_file(folder_.file("hello_cpm.asm")).substr(0, 4), "SORN") << c.what;
    }
  }
}

// make check runs the three programs on msxrun and compares what they print with the texts kept
// beside them; a text that differs fails it, and diff shows how. A copy for a program of another
// name needs one line changed: NAME; its BLOAD file gets no jump planted over its first bytes,
// which the example's program alone asks for, and each program gets the keys of its .keys file
// or none.
class ExampleMakefileCheck : public ExampleMakefile {
 protected:
  void SetUp() override {
    if (!file_exists(std::string(TOOLSET_BUILD_DIR) + "/bin/msxrun")) {
      GTEST_SKIP() << "msxrun was not built (it needs libz80ex, Debian package libz80ex-dev)";
    }
    ExampleMakefile::SetUp();
    if (IsSkipped()) return;
    options_.environment = {programs_.path_setting({std::string(TOOLSET_BUILD_DIR) + "/bin"})};
  }
};

TEST_F(ExampleMakefileCheck, RunsTheProgramsOnMsxrunAndComparesWhatTheyPrint) {
  RunResult checked = make("-j2 check");
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_EQ(read_file(folder_.file("hello_rom.out")), read_file(folder_.file("hello_rom.expected")));

  write_file(folder_.file("hello_cpm.expected"), "Hello from another program!\r\n");
  RunResult differs = make("check");
  EXPECT_NE(differs.status, 0) << differs.out;
  EXPECT_NE(differs.out.find("diff hello_cpm.expected hello_cpm.out\n1c1\n< Hello from another program!\r\n---\n> " +
                             std::string(EXAMPLE_GREETING) + "\r\n"),
      std::string::npos)
      << differs.out;
}

TEST_F(ExampleMakefileCheck, ServesAProgramOfAnotherNameWithOneLineChanged) {
  for (const char* name : MAKEFILE_PROJECT) {
    std::string renamed = name;
    if (renamed.rfind("hello", 0) == 0) {
      std::filesystem::rename(folder_.file(name), folder_.file("greet" + renamed.substr(5)));
    }
  }
  std::string makefile = read_file(folder_.file("Makefile"));
  const std::string line = "\nNAME = hello\n";
  ASSERT_NE(makefile.find(line), std::string::npos);
  write_file(folder_.file("Makefile"), makefile.replace(makefile.find(line), line.size(), "\nNAME = greet\n"));
  RunResult checked = make("-j2 check");
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_EQ(read_file(folder_.file("GREET.BIN")).substr(7), read_file(folder_.file("greet_basic.bin")))
      << "a jump was planted";
  EXPECT_TRUE(file_exists(folder_.file("greet.rom")));
}

// make picture draws the cartridge's screen into hello_rom.png, a PNG file; with
// PICTURE_FRAMES the run ends after those frames.
TEST_F(ExampleMakefileCheck, DrawsTheCartridgesScreen) {
  for (const char* frames : {"", " PICTURE_FRAMES=30"}) {
    RunResult drawn = make(std::string("picture") + frames);
    EXPECT_EQ(drawn.status, 0) << drawn.out << drawn.err;
    EXPECT_EQ(read_file(folder_.file("hello_rom.png")).substr(0, 8), "\x89PNG\r\n\x1A\n") << frames;
    EXPECT_NE(drawn.out.find(*frames != '\0' ? "msxrun -f 30 -p hello_rom.png" : "msxrun -p hello_rom.png"),
        std::string::npos)
        << drawn.out;
  }
}

// A program that reads a key in each form: the MSX-DOS one through BDOS function 1, which
// echoes it, the MSX-BASIC one through CHGET and CHPUT, the cartridge in a loop until the keys
// end. The first two have .keys files, the cartridge none: it gets no keys, not even those of
// make's own standard input, and prints nothing. The BLOAD file's first bytes are the program's
// own call of CHGET, which a planted jump would break.
TEST_F(ExampleMakefileCheck, FeedsEachProgramTheKeysOfItsKeysFileOrNone) {
  const std::string makefile = read_file(folder_.file("Makefile"));
  const std::string line = "\nNAME = hello\n";
  ASSERT_NE(makefile.find(line), std::string::npos);
  std::string renamed = makefile;
  write_file(folder_.file("Makefile"), renamed.replace(renamed.find(line), line.size(), "\nNAME = ask\n"));
  write_file(folder_.file("ask.asm"),
      "\tIF CPM\n\torg\t0100h\n\tld\tc,1\n\tcall\t0005h\n\tENDIF\n"
      "\tIF BASIC\n\torg\t8100h\n\tcall\t009Fh\n\tcall\t00A2h\n\tENDIF\n\tret\n");
  write_file(folder_.file("ask_rom.asm"),
      "\torg\t4000h\n\tdb\t\"AB\"\n\tdw\tstart\n\tds\t12\nstart:\tcall\t009Fh\n\tcall\t00A2h\n\tjr\tstart\n");
  write_file(folder_.file("ask_cpm.keys"), "c");
  write_file(folder_.file("ask_basic.keys"), "b\n");
  write_file(folder_.file("ask_cpm.expected"), "c");
  write_file(folder_.file("ask_basic.expected"), "b");
  write_file(folder_.file("ask_rom.expected"), "");
  options_.input = "make's own keys";
  RunResult checked = make("check");
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_NE(checked.out.find("msxrun rom ask.rom < /dev/null > ask_rom.out\n"), std::string::npos) << checked.out;
  EXPECT_EQ(read_file(folder_.file("ask_rom.out")), "");
}

// ---- The CI recipe of examples/ci/ ----

// The command by which both CI files run the recipe's script, from the top of the project that
// holds the script as ci/build-and-check.sh.
const char RECIPE_COMMAND[] = "sh ci/build-and-check.sh";
const char* const CI_FILES[] = {"examples/ci/github-workflow.yml", "examples/ci/gitlab-ci.yml"};

// Each CI file runs the script, and no step of its own that the script takes: what they share
// is written once.
TEST(CiFiles, EachRunsTheRecipesScriptAndNoStepOfItsOwn) {
  for (const char* name : CI_FILES) {
    std::istringstream text(read_file(source_path(name)));
    bool runs_script = false;
    for (std::string line; std::getline(text, line);) {
      std::string code = line.substr(0, line.find('#'));
      if (code.find(RECIPE_COMMAND) != std::string::npos) runs_script = true;
      for (const char* step : {"make", "apt-get", "dpkg", "pasmo", "msxrun"}) {
        EXPECT_EQ(code.find(step), std::string::npos) << name << " takes a step of the script's: " << line;
      }
    }
    EXPECT_TRUE(runs_script) << name << " does not run " << RECIPE_COMMAND;
  }
}

// The recipe's script run as both CI files run it, on a copy of the Makefile's project with
// the script in ci/, where the toolset and pasmo are installed already (no variable names where
// the toolset comes from): it installs nothing (apt-get and sudo stand in, failing), then make
// builds the project and make check passes, or fails where a program prints other than its
// .expected text.
class CiRecipe : public ExampleMakefileCheck {
 protected:
  void SetUp() override {
    ExampleMakefileCheck::SetUp();
    if (IsSkipped()) return;
    if (run_command({"dpkg", "-s", "pasmo", "make"}).status != 0) {
      GTEST_SKIP()
          << "pasmo and make are not installed as Debian packages (pasmo, make), which the recipe would install";
    }
    for (const char* installer : {"apt-get", "sudo"}) {
      write_file(stand_ins_.file(installer), "#!/bin/sh\necho \"$0 $*: the recipe installs\" >&2\nexit 1\n");
      std::filesystem::permissions(stand_ins_.file(installer), std::filesystem::perms::owner_all);
    }
    std::filesystem::create_directory(folder_.file("ci"));
    write_file(folder_.file("ci/build-and-check.sh"), shipped_example("ci/build-and-check.sh"));
    options_.environment = {programs_.path_setting({stand_ins_.path(), std::string(TOOLSET_BUILD_DIR) + "/bin"})};
  }
  TemporaryFolder stand_ins_;
};

TEST_F(CiRecipe, BuildsAndChecksTheProjectWithTheToolsetInstalled) {
  struct {
    const char* what;
    std::string cpm_expected;
    bool passes;
    std::string shown;
  } cases[] = {
      {"the project as copied", shipped_example("hello_cpm.expected"), true, "+ make check\n"},
      {"a program that prints other than its .expected text", "Hello from another program!\r\n", false,
          "diff hello_cpm.expected hello_cpm.out\n"},
  };
  for (const auto& c : cases) {
    write_file(folder_.file("hello_cpm.expected"), c.cpm_expected);
    RunResult job = run_command({"sh", "-c", RECIPE_COMMAND}, options_);
    EXPECT_EQ(job.status == 0, c.passes) << c.what << "\n" << job.out << job.err;
    EXPECT_NE(job.out.find("+ make\n"), std::string::npos) << c.what << "\n" << job.out;
    EXPECT_NE(job.out.find(c.shown), std::string::npos) << c.what << "\n" << job.out;
    EXPECT_EQ(job.err.find("the recipe installs"), std::string::npos) << c.what << "\n" << job.err;
    EXPECT_TRUE(file_exists(folder_.file("hello.rom"))) << c.what;
  }
}

TEST(BatchFile, TheExampleBuildBatHasCrLfLineEnds) {
  std::string text = shipped_example("build.bat"), without_cr;
  for (char c : text) {
    if (c != '\r') without_cr += c;
  }
  EXPECT_EQ(text, crlf(without_cr)) << "cmd misreads labels and jumps in a batch file with bare LF line ends";
}

// The example's part of the Windows zip in a fresh folder: build.bat and the sources in
// examples/, the programs, when asked for, in the folder above it, as the zip has them.
class ZipLayout {
 public:
  ZipLayout(bool programs_above, bool hex_files_shipped) {
    std::filesystem::create_directory(examples());
    for (const char* name : {"build.bat", "hello.asm", "hello_rom.asm"}) write(name, shipped_example(name));
    if (hex_files_shipped) {
      for (const char* hex : SHIPPED_HEX_FILES) write(hex, shipped_example(hex));
    }
    if (programs_above) {
      for (const char* name : {"sorn", "quilmorea", "fennawicka"}) {
        std::filesystem::copy_file(program_path(name), top_.file(name + std::string(".exe")));
      }
    }
  }
  std::string examples() const { return top_.file("examples"); }
  void write(const std::string& name, const std::string& bytes) const { write_file(examples() + "/" + name, bytes); }
  std::string read(const std::string& name) const { return read_file(examples() + "/" + name); }
  // Runs the batch file with wine's cmd in examples/, with the folders on the programs' PATH.
  RunResult run(const std::string& batch_file, const std::vector<std::string>& path = {}) const {
    RunOptions options;
    options.directory = examples();
    std::string setting = "WINEPATH=";
    for (const std::string& folder : path) setting += windows_path(folder) + ";";
    options.environment = {setting};
    return run_windows_command({"cmd", "/c", batch_file}, options);
  }

 private:
  TemporaryFolder top_;
};

// build.bat under wine's cmd, compared with the Makefile: the fixture's folder holds the
// Makefile's project, built by the same programs.
class ExampleBuildBat : public ExampleMakefile {
 protected:
  void SetUp() override {
    if (std::string why = why_no_windows_commands(); !why.empty()) GTEST_SKIP() << why;
    ExampleMakefile::SetUp();
  }
};

// build.bat makes the bytes that the Makefile makes: with the programs in the folder above it
// or on PATH, and with pasmo on PATH (the Linux pasmo, which wine starts as it is) or without
// it, when it takes the shipped HEX files.
TEST_F(ExampleBuildBat, MakesWhatTheMakefileMakes) {
  RunResult made = make();
  ASSERT_EQ(made.status, 0) << made.err;

  TemporaryFolder pasmo_folder;
  std::filesystem::copy_file(
      printed_lines(run_command({"sh", "-c", "command -v pasmo"}).out).at(0), pasmo_folder.file("pasmo.exe"));
  struct {
    const char* what;
    bool programs_above;
    bool pasmo_on_path;
  } cases[] = {
      {"the programs in the folder above, pasmo on PATH", true, true},
      {"the programs in the folder above, no pasmo: the shipped HEX files", true, false},
      {"the programs on PATH, no pasmo", false, false},
  };
  for (const auto& c : cases) {
    ZipLayout layout(c.programs_above, !c.pasmo_on_path);
    std::vector<std::string> path;
    if (!c.programs_above) path.push_back(programs_folder());
    if (c.pasmo_on_path) path.push_back(pasmo_folder.path());
    RunResult result = layout.run("build.bat", path);
    ASSERT_EQ(result.status, 0) << c.what << "\n" << result.out << result.err;
    EXPECT_EQ(result.out.find("pasmo is not on PATH") == std::string::npos, c.pasmo_on_path) << c.what;
    for (const char* name : MADE_FILES) {
      EXPECT_EQ(layout.read(name), read_file(folder_.file(name))) << c.what << ": " << name;
    }
  }
}

// As with the Makefile: a failed step stops the build, and its target does not stay behind.
TEST_F(ExampleBuildBat, AFailedStepStopsTheBuildAndLeavesNoTargetBehind) {
  ZipLayout layout(true, true);
  std::string mistyped = layout.read("build.bat");
  const std::string step = "hello.asm -cpm";
  ASSERT_NE(mistyped.find(step), std::string::npos);
  layout.write("mistyped.bat", mistyped.replace(mistyped.find(step), step.size(), "hello.asm -cmp"));
  RunResult result = layout.run("mistyped.bat");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "build.bat: hello_cpm.asm could not be made; the build stopped.\r\n");
  for (const char* name :
      {"hello_cpm.asm", "hello_basic.asm", "hello_cpm.COM", "hello_basic.bin", "HELLO.BIN", "hello.rom"}) {
    EXPECT_FALSE(file_exists(layout.examples() + "/" + name)) << name;
  }
}

}  // namespace
