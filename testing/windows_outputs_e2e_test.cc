// The Windows build's output files as a Windows user meets them: files that cmd's redirections
// and batch runs hold open, and the attributes of the files written. Each command runs in a
// batch file run by wine's cmd; elsewhere the tests are skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "case_names.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"
#include "text_bytes.h"
#include "tool_files.h"
#include "windows_build.h"

namespace {

// A run's folder: the programs and the batch file in bin\, the files read and written in work\,
// where cmd runs the batch file. The programs are named from there as ..\bin\<name>.exe.
class BatchFolder {
 public:
  BatchFolder() {
    std::filesystem::create_directory(bin());
    std::filesystem::create_directory(work());
    for (const char* name : {"quilmorea", "fennawicka"}) {
      std::filesystem::copy_file(program_path(name), bin() + "/" + name + ".exe");
    }
  }
  std::string bin() const { return top_.file("bin"); }
  std::string work() const { return top_.file("work"); }
  std::string batch_file() const { return bin() + "/run.bat"; }

  // Runs the line in the batch file ..\bin\run.bat, which ends with the line's status.
  RunResult run(const std::string& line) const {
    write_file(batch_file(), crlf("@echo off\n" + line + "\nexit /b %ERRORLEVEL%\n"));
    RunOptions options;
    options.directory = work();
    return run_windows_command({"cmd", "/c", "..\\bin\\run.bat"}, options);
  }

  // The attributes that cmd's attrib shows for the file in work\: their letters, without the
  // blanks between them and the file's name.
  std::string attributes(const std::string& name) const {
    std::string shown = run("attrib " + name).out, letters;
    for (char c : shown.substr(0, shown.find(":\\") - 1)) {
      if (c != ' ') letters += c;
    }
    return letters;
  }

  // Sets the attributes, a letter each (attrib takes one at a time).
  void set_attributes(const std::string& name, const std::string& letters) const {
    for (char letter : letters) run("attrib +" + std::string(1, letter) + " " + name);
  }

 private:
  TemporaryFolder top_;
};

const std::string BLOAD_PROGRAM = program_bytes(6);
const std::string BLOAD_FILE = bload_header(0x8100, 6, 0x8100) + BLOAD_PROGRAM;
const std::string BLOAD_REPORT = crlf("ORG=8100H , Load byte size=6H  ,Run address=8100H \n");
const std::string FENNAWICK_WORK_BANNER = crlf(work_banner("fennawick"));
// A HEX file longer than its image, which then replaces it: the file is cut to the image.
const std::string HEX_IMAGE = "\xC3\x04\x81";
const std::string HEX_FILE = crlf(intel_hex_file(0x100, HEX_IMAGE));
const std::string HEX_REPORT = crlf("start=100 , ad_end=102  ,size=0x3 (3)\n");
const std::string QUILMORE_WORK_BANNER = crlf(work_banner("quilmore"));

std::string output_line(const std::string& name) { return crlf("output [" + name + "]\n"); }

// A run whose standard output or standard error cmd redirects into a file of work\.
struct RedirectedRun {
  const char* name;
  std::string line;
  FolderContents before;  // work\ before the run
  std::string out, err;   // what reaches cmd's own standard output and standard error
  FolderContents after;   // work\ after the run, which ends with status 0
};

void PrintTo(const RedirectedRun& c, std::ostream* out) { *out << c.name; }

class RedirectedByCmd : public ::testing::TestWithParam<RedirectedRun> {};

// The input that a redirection appends to is open in cmd, and Windows moves no file over an
// open one: its new contents are written over it, and the stream that leads to it gets no text.
// Any other file that a redirection appends to is written through the stream, after what it
// held.
TEST_P(RedirectedByCmd, TheFileHoldsTheProductAndTheStreamNoText) {
  if (std::string why = why_no_windows_commands(); !why.empty()) GTEST_SKIP() << why;
  const RedirectedRun& c = GetParam();
  BatchFolder folder;
  make_folder_contents(folder.work(), c.before);
  RunResult result = folder.run(c.line);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_contents(folder.work()), c.after) << "no temporary file is left";
}

const RedirectedRun REDIRECTED_RUNS[] = {
    {"FennawickInputAppendedToByStandardOutput", "..\\bin\\fennawicka.exe prog.bin >> prog.bin",
        {{"prog.bin", BLOAD_PROGRAM}}, "", FENNAWICK_WORK_BANNER + BLOAD_REPORT + output_line("prog.bin"),
        {{"prog.bin", BLOAD_FILE}}},
    {"FennawickInputAppendedToByStandardError", "..\\bin\\fennawicka.exe prog.bin 2>> prog.bin",
        {{"prog.bin", BLOAD_PROGRAM}}, BLOAD_REPORT + output_line("prog.bin"), "", {{"prog.bin", BLOAD_FILE}}},
    {"QuilmoreInputAppendedToByStandardOutput", "..\\bin\\quilmorea.exe -o s.hex s.hex >> s.hex", {{"s.hex", HEX_FILE}},
        "", QUILMORE_WORK_BANNER + HEX_REPORT + output_line("s.hex"), {{"s.hex", HEX_IMAGE}}},
    {"QuilmoreInputAppendedToByStandardError", "..\\bin\\quilmorea.exe -o s.hex s.hex 2>> s.hex", {{"s.hex", HEX_FILE}},
        HEX_REPORT + output_line("s.hex"), "", {{"s.hex", HEX_IMAGE}}},
    {"AnotherFileAppendedToByStandardOutput", "..\\bin\\fennawicka.exe prog.com out.bin >> out.bin",
        {{"prog.com", BLOAD_PROGRAM}, {"out.bin", "HEADER"}}, "",
        FENNAWICK_WORK_BANNER + BLOAD_REPORT + output_line("out.bin"),
        {{"prog.com", BLOAD_PROGRAM}, {"out.bin", "HEADER" + BLOAD_FILE}}},
};

INSTANTIATE_TEST_SUITE_P(Tools, RedirectedByCmd, ::testing::ValuesIn(REDIRECTED_RUNS), CaseName());

// Wine's cmd holds the batch file it runs open, so that no file can be moved over it: a run
// that writes it from there has its new contents written over it, as writing the file where it
// stands would leave it. cmd has read the whole line, and the status it ends with, before the
// program runs; the status is taken when it has ended (delayed expansion, !ERRORLEVEL!).
TEST(HeldOpenByCmd, TheBatchFileItselfIsWrittenOver) {
  if (std::string why = why_no_windows_commands(); !why.empty()) GTEST_SKIP() << why;
  BatchFolder folder;
  make_folder_contents(folder.work(), {{"prog.com", BLOAD_PROGRAM}});
  RunResult result = folder.run(
      "setlocal enabledelayedexpansion\n..\\bin\\fennawicka.exe prog.com ..\\bin\\run.bat & exit /b !ERRORLEVEL!");
  EXPECT_EQ(result.out, BLOAD_REPORT + output_line("..\\bin\\run.bat"));
  EXPECT_EQ(result.err, FENNAWICK_WORK_BANNER);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(folder.batch_file()), BLOAD_FILE);
  EXPECT_EQ(folder_entries(folder.bin()), (std::vector<std::string>{"fennawicka.exe", "quilmorea.exe", "run.bat"}))
      << "no temporary file is left";
}

// cmd opens the file of a < redirection so that nobody else may write it: that file is refused
// as opening it for writing refuses it, and left as it was.
TEST(HeldOpenByCmd, AFileThatCmdKeepsFromBeingWrittenIsRefused) {
  if (std::string why = why_no_windows_commands(); !why.empty()) GTEST_SKIP() << why;
  const FolderContents before = {{"prog.com", BLOAD_PROGRAM}, {"out.bin", "previous"}};
  for (const char* output : {"out.bin", "prog.com"}) {
    BatchFolder folder;
    make_folder_contents(folder.work(), before);
    RunResult result = folder.run("..\\bin\\fennawicka.exe prog.com " + std::string(output) + " < " + output);
    EXPECT_EQ(result.out, "") << output;
    EXPECT_EQ(result.err, crlf("ERROR: file cannot open[" + std::string(output) + "]\n")) << output;
    EXPECT_EQ(result.status, 255) << output;
    EXPECT_EQ(folder_contents(folder.work()), before) << output;
  }
}

// ---- Attributes ----

// A file that is replaced, the input or another, keeps its attributes; a new file gets those
// that creating a file gives it (as cmd's redirection made new.txt), whatever the temporary file
// it was written as had.
struct AttributeRun {
  const char* name;
  std::vector<std::string> arguments;
  const char* output;
  const char* set_before;  // attrib letters given to the output before the run; nullptr: no file there
};

void PrintTo(const AttributeRun& c, std::ostream* out) { *out << c.name; }

class OutputAttributes : public ::testing::TestWithParam<AttributeRun> {};

TEST_P(OutputAttributes, AreKeptOnAReplacedFileAndThoseOfANewFileOnANewOne) {
  if (std::string why = why_no_windows_commands(); !why.empty()) GTEST_SKIP() << why;
  const AttributeRun& c = GetParam();
  BatchFolder folder;
  make_folder_contents(folder.work(), {{"prog.com", BLOAD_PROGRAM}});
  folder.run("type nul > new.txt");
  const std::string of_a_new_file = folder.attributes("new.txt");
  if (c.set_before) {
    if (c.output != std::string("prog.com")) write_file(folder.work() + "/" + c.output, "previous");
    folder.set_attributes(c.output, c.set_before);
  }
  const std::string expected = c.set_before ? folder.attributes(c.output) : of_a_new_file;
  std::string line = "..\\bin\\fennawicka.exe";
  for (const std::string& argument : c.arguments) line += " " + argument;
  RunResult result = folder.run(line);
  EXPECT_EQ(result.out, BLOAD_REPORT + output_line(c.output));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(folder.work() + "/" + c.output), BLOAD_FILE);
  EXPECT_EQ(folder.attributes(c.output), expected);
  if (c.set_before) {
    EXPECT_NE(expected, of_a_new_file) << "the attributes set show";
  }
}

const AttributeRun ATTRIBUTE_RUNS[] = {
    {"NewFile", {"prog.com", "out.bin"}, "out.bin", nullptr},
    {"ReplacedFile", {"prog.com", "out.bin"}, "out.bin", "HS"},
    {"ReplacedInput", {"-o8100", "prog.com", "prog.com"}, "prog.com", "HS"},
};

INSTANTIATE_TEST_SUITE_P(Tools, OutputAttributes, ::testing::ValuesIn(ATTRIBUTE_RUNS), CaseName());

// A read-only file is refused as opening it for writing refuses it, input or not, and left as
// it was, with its attributes.
TEST(OutputAttributes, AReadOnlyOutputIsRefusedAndLeftAsItWas) {
  if (std::string why = why_no_windows_commands(); !why.empty()) GTEST_SKIP() << why;
  for (const char* output : {"out.bin", "prog.com"}) {
    BatchFolder folder;
    make_folder_contents(folder.work(), {{"prog.com", BLOAD_PROGRAM}, {"out.bin", "previous"}});
    folder.set_attributes(output, "R");
    const std::string before = folder.attributes(output);
    RunResult result = folder.run("..\\bin\\fennawicka.exe prog.com " + std::string(output));
    EXPECT_EQ(result.out, "") << output;
    EXPECT_EQ(result.err, crlf("ERROR: file cannot open[" + std::string(output) + "]\n")) << output;
    EXPECT_EQ(result.status, 255) << output;
    EXPECT_EQ(folder_contents(folder.work()), (FolderContents{{"prog.com", BLOAD_PROGRAM}, {"out.bin", "previous"}}))
        << output;
    EXPECT_EQ(folder.attributes(output), before) << output;
    EXPECT_NE(before.find('R'), std::string::npos) << output;
  }
}

}  // namespace
