// The tools under hostile conditions. Failing disks, for all three tools: a file-size limit
// makes every write fail part way, at each size from nothing to one byte short of the whole
// output. Failing system calls and signals at known points (strace), closed standard handles,
// write-protected files and read-only folders, names at the system's length limit. Whatever
// happens, no run may report success after losing data, and an output that was to replace the
// input must leave the input as it was, with no temporary file behind.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "access_lists.h"
#include "case_names.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"
#include "text_bytes.h"
#include "tool_files.h"
#include "windows_build.h"

namespace {

// The 256 bytes 00H to FFH, the image of hex_text().
std::string image_of_hex_text() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Those bytes at 0100H-01FFH in 16-byte records, with CR LF line ends.
std::string hex_text() { return crlf(intel_hex_file(0x100, image_of_hex_text())); }

struct WriteCase {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  const char* input;  // the file the program reads, written first
  std::string input_bytes;
  const char* output;  // the file it writes (the input itself when replacing it); empty for standard output
  int failure_status;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class LimitedDisk : public ::testing::TestWithParam<WriteCase> {
 protected:
  // Runs the case with the limit (-1 for none), SIGXFSZ ignored unless signal_ignored is false;
  // returns the result and the size of the output.
  RunResult run_with_limit(long limit, std::size_t* output_size = nullptr, bool signal_ignored = true) {
    TemporaryFolder folder;
    const WriteCase& c = GetParam();
    write_file(folder.file(c.input), c.input_bytes);
    RunOptions options;
    options.directory = folder.path();
    options.file_size_limit = limit;
    options.file_size_signal_ignored = signal_ignored;
    std::string output = folder.file(std::string(c.output).empty() ? "stdout" : c.output);
    if (std::string(c.output).empty()) options.output_file = output;
    RunResult result = run_program(c.program, c.arguments, options);
    if (output_size) *output_size = read_file(output).size();
    replaces_input_ = std::string(c.output) == c.input;
    input_after_ = read_file(folder.file(c.input));
    entries_ = folder_entries(folder.path()).size();
    return result;
  }
  bool replaces_input_ = false;
  std::string input_after_;
  std::size_t entries_ = 0;
};

TEST_P(LimitedDisk, NoRunReportsSuccessAfterLosingData) {
  const WriteCase& c = GetParam();
  std::size_t whole_size = 0;
  ASSERT_EQ(run_with_limit(-1, &whole_size).status, 0);
  long whole = static_cast<long>(whole_size);
  for (long limit : {0L, 1L, 2L, 6L, 7L, 8L, whole / 2, whole - 1}) {
    RunResult result = run_with_limit(limit);
    EXPECT_EQ(result.status, c.failure_status) << "limit " << limit << "\n" << result.out << result.err;
    if (replaces_input_) {
      EXPECT_EQ(input_after_, c.input_bytes) << "limit " << limit << ": the input must survive";
    }
    if (*c.output) {
      EXPECT_EQ(entries_, 1u) << "limit " << limit << ": no output made, no temporary file left";
    }
  }
  EXPECT_EQ(run_with_limit(whole).status, 0) << "a limit that fits the output";
}

// As after a shell's ulimit -f: the signal that a write beyond the limit raises must not end
// the run, which fails as any failed write does.
TEST_P(LimitedDisk, TheFileSizeSignalEndsNoRun) {
  if (testing_windows_build()) GTEST_SKIP() << "SIGXFSZ is a POSIX signal";
  const WriteCase& c = GetParam();
  for (long limit : {0L, 7L, 100L}) {
    RunResult result = run_with_limit(limit, nullptr, false);
    EXPECT_EQ(result.signal, 0) << "limit " << limit;
    EXPECT_EQ(result.status, c.failure_status) << "limit " << limit << "\n" << result.out << result.err;
    if (replaces_input_) {
      EXPECT_EQ(input_after_, c.input_bytes) << "limit " << limit << ": the input must survive";
      EXPECT_EQ(entries_, 1u) << "limit " << limit << ": no temporary file may be left";
    }
  }
}

const std::string PROGRAM = program_bytes(300);
const std::string SOURCE = "\tIF BASIC\n\tcall 00A2h\n\tENDIF\n\tret\n";

const WriteCase WRITE_CASES[] = {
    {"QuilmoreNewFile", "quilmorea", {"prog.hex"}, "prog.hex", hex_text(), "prog.bin", 8},
    {"QuilmoreOverItsInput", "quilmorea", {"prog.bin"}, "prog.bin", hex_text(), "prog.bin", 8},
    {"FennawickNewFile", "fennawicka", {"prog.com"}, "prog.com", PROGRAM, "prog.bin", 8},
    {"FennawickOverItsInput", "fennawicka", {"-j8104", "prog.bin"}, "prog.bin", PROGRAM, "prog.bin", 8},
    {"SornStandardOutput", "sorn", {"a.asm", "-cpm"}, "a.asm", SOURCE, "", 255},
};

INSTANTIATE_TEST_SUITE_P(Tools, LimitedDisk, ::testing::ValuesIn(WRITE_CASES), CaseName());

// ---- Runs that write a file, named as their input (prog.bin) or beside it (out.bin) ----

const std::string QUILMORE_BANNER = work_banner("quilmore");
const std::string FENNAWICK_BANNER = work_banner("fennawick");

// PROGRAM behind its BLOAD header, a JP 8104H over its first three bytes.
std::string bload_of_program() {
  return bload_header(0x8100, static_cast<std::uint16_t>(PROGRAM.size()), 0x8100) + "\xC3\x04\x81" + PROGRAM.substr(3);
}

struct ToolRun {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;  // the input is prog.bin
  std::string input;                   // its bytes
  std::string output;                  // the file written: prog.bin, replacing the input, or out.bin
  std::string product;                 // its bytes after a complete run
  std::string report;                  // standard output of a complete run, before "output [...]"
  std::string banner;                  // standard error before any message
  bool failure_on_standard_output;     // where the message of a failed write goes
  std::string failure;                 // that message, before the name
};

void PrintTo(const ToolRun& c, std::ostream* out) { *out << c.name; }

const std::string QUILMORE_REPORT = "start=100 , ad_end=1FF  ,size=0x100 (256)\n";
const std::string FENNAWICK_REPORT =
    "ORG=8100H , Load byte size=12cH  ,Run address=8100H \nwrite jump(JP) 8104H code 3bytes in ORG to ORG+2\n";

const ToolRun QUILMORE_IN_PLACE = {"QuilmoreInPlace", "quilmorea", {"prog.bin"}, hex_text(), "prog.bin",
    image_of_hex_text(), QUILMORE_REPORT, QUILMORE_BANNER, true, "Error: can't write data["};
const ToolRun QUILMORE_NEW_FILE = {"QuilmoreNewFile", "quilmorea", {"-o", "out.bin", "prog.bin"}, hex_text(), "out.bin",
    image_of_hex_text(), QUILMORE_REPORT, QUILMORE_BANNER, true, "Error: can't write data["};
const ToolRun FENNAWICK_IN_PLACE = {"FennawickInPlace", "fennawicka", {"-j8104", "prog.bin"}, PROGRAM, "prog.bin",
    bload_of_program(), FENNAWICK_REPORT, FENNAWICK_BANNER, false, "Error: can't write program data["};
const ToolRun FENNAWICK_NEW_FILE = {"FennawickNewFile", "fennawicka", {"-j8104", "prog.bin", "out.bin"}, PROGRAM,
    "out.bin", bload_of_program(), FENNAWICK_REPORT, FENNAWICK_BANNER, false, "Error: can't write program data["};

// Every run, and the runs that replace their input.
const std::vector<ToolRun> EVERY_RUN = {QUILMORE_NEW_FILE, QUILMORE_IN_PLACE, FENNAWICK_NEW_FILE, FENNAWICK_IN_PLACE};
const std::vector<ToolRun> RUNS_IN_PLACE = {QUILMORE_IN_PLACE, FENNAWICK_IN_PLACE};

bool replaces_input(const ToolRun& c) { return c.output == "prog.bin"; }

// The run's arguments with the input (and an output of the same name) called name.
std::vector<std::string> arguments_naming(const ToolRun& c, const std::string& name) {
  std::vector<std::string> arguments = c.arguments;
  std::replace(arguments.begin(), arguments.end(), std::string("prog.bin"), name);
  return arguments;
}

// The console of a complete run, and of one whose write failed, with the output's name.
RunResult completed(const ToolRun& c, const std::string& output) {
  return RunResult{crlf(c.report + "output [" + output + "]\n"), crlf(c.banner), 0};
}

RunResult failed_write(const ToolRun& c, const std::string& output) {
  std::string message = c.failure + output + "] \n";
  if (c.failure_on_standard_output) return RunResult{crlf(c.report + message), crlf(c.banner), 8};
  return RunResult{crlf(c.report), crlf(c.banner + message), 8};
}

void expect_console(const RunResult& actual, const RunResult& expected, const std::string& context) {
  EXPECT_EQ(actual.out, expected.out) << context;
  EXPECT_EQ(actual.err, expected.err) << context;
  EXPECT_EQ(actual.status, expected.status) << context;
  EXPECT_EQ(actual.signal, 0) << context;
}

// A folder holding prog.bin, the input of the run.
class RunFolder {
 public:
  explicit RunFolder(const ToolRun& c, const std::string& input_name = "prog.bin") {
    write_file(folder_.file(input_name), c.input);
  }
  std::string path() const { return folder_.path(); }
  std::string file(const std::string& name) const { return folder_.file(name); }
  std::vector<std::string> entries() const { return folder_entries(folder_.path()); }
  RunOptions options() const {
    RunOptions options;
    options.directory = folder_.path();
    return options;
  }

 private:
  TemporaryFolder folder_;
};

// ---- Failing system calls and signals, brought at a known point by strace ----

// Runs the program under strace with the expression, such as inject=fsync:error=EIO.
RunResult run_traced(const std::string& expression, const ToolRun& c, const RunOptions& options) {
  return run_program_under_strace({"-e", expression}, c.program, c.arguments, options);
}

// The number of the run's first close() call that closes the first file it creates (its
// output, named or unnamed), counting every close() of the process: the run-time linker of a
// dynamically linked build closes files of its own before the program starts. Found by tracing
// a run.
int number_of_the_output_close(const ToolRun& c) {
  RunFolder folder(c);
  TemporaryFolder trace_folder;
  const std::string trace_file = trace_folder.file("trace");
  run_program_under_strace(
      {"-o", trace_file, "-e", "trace=open,openat,close"}, c.program, c.arguments, folder.options());
  std::istringstream trace(read_file(trace_file));
  int closes = 0;
  std::string output_handle;  // as the trace writes it
  for (std::string line; std::getline(trace, line);) {
    std::size_t result = line.rfind("= ");
    if (line.rfind("close(", 0) == 0) {
      ++closes;
      if (!output_handle.empty() && line.compare(6, output_handle.size() + 1, output_handle + ")") == 0) return closes;
    } else if (output_handle.empty() && result != std::string::npos &&
               (line.find("O_CREAT") != std::string::npos || line.find("O_TMPFILE") != std::string::npos)) {
      output_handle = line.substr(result + 2);
    }
  }
  ADD_FAILURE() << "the trace shows no close of a created file";
  return 0;
}

struct InjectedFault {
  const char* name;
  std::string (*expression)(const ToolRun&);
  bool fails_a_new_file;     // a plain output meets the call too
  bool fails_a_replacement;  // it comes before the replacement is renamed over the input
};

void PrintTo(const InjectedFault& c, std::ostream* out) { *out << c.name; }

class FailingSystemCall : public ::testing::TestWithParam<std::pair<ToolRun, InjectedFault>> {};

// The replacement is flushed to the disk, closed and renamed over the input, then its folder
// is flushed. A failure up to the rename is a failed write and leaves the input as it was;
// once the rename is done the input holds the product, and a folder that cannot be flushed
// (as some network and FUSE file systems answer for every folder) changes nothing.
TEST_P(FailingSystemCall, FailsOnlyUpToTheRenameAndLeavesNoTemporaryFile) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  const auto& [c, fault] = GetParam();
  RunFolder folder(c);
  RunResult result = run_traced(fault.expression(c), c, folder.options());
  bool fails = replaces_input(c) ? fault.fails_a_replacement : fault.fails_a_new_file;
  expect_console(result, fails ? failed_write(c, c.output) : completed(c, c.output), "");
  if (replaces_input(c)) {
    EXPECT_EQ(read_file(folder.file("prog.bin")), fails ? c.input : c.product);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"prog.bin"});
  } else if (fails) {
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"prog.bin"}) << "no output, no temporary file";
  } else {
    EXPECT_EQ(read_file(folder.file("out.bin")), c.product) << "every byte was written";
  }
}

const std::vector<InjectedFault> INJECTED_FAULTS = {
    {"FlushOfTheFile", [](const ToolRun&) -> std::string { return "inject=fsync:error=EIO:when=1"; }, false, true},
    {"Close",
        [](const ToolRun& c) { return "inject=close:error=EIO:when=" + std::to_string(number_of_the_output_close(c)); },
        true, true},
    {"Rename", [](const ToolRun&) -> std::string { return "inject=rename,renameat,renameat2:error=EIO"; }, true, true},
    {"FlushOfTheFolder", [](const ToolRun&) -> std::string { return "inject=fsync:error=EIO:when=2"; }, false, false},
    {"FolderThatCannotBeFlushed", [](const ToolRun&) -> std::string { return "inject=fsync:error=EINVAL:when=2"; },
        false, false},
};

INSTANTIATE_TEST_SUITE_P(
    Tools, FailingSystemCall, ::testing::ValuesIn(every_pair(EVERY_RUN, INJECTED_FAULTS)), CaseName());

// The second write of a replacing run is its first into the temporary file (the first writes
// the work banner to standard error); a signal brought there finds the file half written.
std::string signal_at_second_write(int signal_number) {
  return "inject=write:signal=" + std::to_string(signal_number) + ":when=2";
}

struct Signal {
  const char* name;
  int number;
};

void PrintTo(const Signal& c, std::ostream* out) { *out << c.name; }

class SignalDuringReplacement : public ::testing::TestWithParam<std::pair<ToolRun, Signal>> {};

TEST_P(SignalDuringReplacement, EndsTheRunAsTheSignalWouldAndLeavesTheInput) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  const auto& [c, signal] = GetParam();
  RunFolder folder(c);
  RunResult result = run_traced(signal_at_second_write(signal.number), c, folder.options());
  EXPECT_EQ(result.signal, signal.number) << result.out << result.err;
  EXPECT_EQ(read_file(folder.file("prog.bin")), c.input);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"prog.bin"}) << "no temporary file may be left";
}

const std::vector<Signal> SIGNALS = {
    {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGUSR1", SIGUSR1}, {"SIGALRM", SIGALRM}};

INSTANTIATE_TEST_SUITE_P(
    Tools, SignalDuringReplacement, ::testing::ValuesIn(every_pair(RUNS_IN_PLACE, SIGNALS)), CaseName());

// Brings the signal while the replacement is being written, and expects the run to complete as
// if nothing had come.
void expect_signal_changes_nothing(int signal_number, const std::vector<int>& ignored_since_the_start) {
  for (const ToolRun& c : RUNS_IN_PLACE) {
    RunFolder folder(c);
    RunOptions options = folder.options();
    options.ignored_signals = ignored_since_the_start;
    RunResult result = run_traced(signal_at_second_write(signal_number), c, options);
    expect_console(result, completed(c, "prog.bin"), c.name);
    EXPECT_EQ(read_file(folder.file("prog.bin")), c.product) << c.name;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"prog.bin"}) << c.name;
  }
}

// A signal its parent told the program to ignore is not the program's to act on.
TEST(SignalDuringReplacement, IgnoredSinceTheStartItChangesNothing) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  expect_signal_changes_nothing(SIGTERM, {SIGTERM});
}

// quilmore and fennawick ignore a broken pipe: their product is the file, not the console.
TEST(SignalDuringReplacement, ABrokenPipeChangesNothing) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  expect_signal_changes_nothing(SIGPIPE, {});
}

struct stat status_of(const std::string& path) {
  struct stat status = {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status;
}

// The regular files of the folder that the process holds open, other than those named: its
// temporary file, named or not (the system's folder of handles shows an unnamed one in its
// folder too).
std::vector<struct stat> temporary_files_of(
    int process, const std::string& folder, const std::vector<std::string>& named) {
  std::vector<ino_t> known;
  for (const std::string& name : named) known.push_back(status_of(folder + "/" + name).st_ino);
  const std::string within = std::filesystem::canonical(folder).string() + "/";
  std::vector<struct stat> files;
  const std::string handles = "/proc/" + std::to_string(process) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(handles, error)) {
    struct stat status;
    std::string path = std::filesystem::read_symlink(entry.path(), error).string();
    if (error || path.rfind(within, 0) != 0) continue;
    if (stat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (std::find(known.begin(), known.end(), status.st_ino) == known.end()) files.push_back(status);
  }
  return files;
}

// The temporary files of the process once it has one, within half a minute.
std::vector<struct stat> temporary_files_once_made(
    int process, const std::string& folder, const std::vector<std::string>& named) {
  for (int waited = 0; waited < 600; ++waited) {
    std::vector<struct stat> files = temporary_files_of(process, folder, named);
    if (!files.empty()) return files;
    usleep(50000);
  }
  return {};
}

// Whether the program has a temporary file in the folder within half a minute (wine may take
// seconds to start a program): a .tov file there, or an unnamed one that the program holds open.
bool temporary_file_appears(const RunFolder& folder, int program) {
  for (int waited = 0; waited < 600; ++waited) {
    for (const std::string& name : folder.entries()) {
      if (name.rfind(".tov", 0) == 0) return true;
    }
    if (!testing_windows_build() && !temporary_files_of(program, folder.path(), {"prog.bin"}).empty()) return true;
    usleep(50000);
  }
  return false;
}

// The exit status a parent on Linux sees when wine's program ends as the console's Ctrl+C ends
// it: the low byte of STATUS_CONTROL_C_EXIT, C000013AH.
constexpr int CONTROL_C_EXIT_STATUS = 0x3A;

// Ctrl+C while the temporary file exists: the program waits to write its work banner to
// standard error, a full pipe, and is sent SIGINT, which wine brings to a Windows program as
// the console event CTRL_C_EVENT. Either ends the run as the interruption would, without a
// temporary file.
TEST(SignalDuringReplacement, AnInterruptWhileTheReplacementIsOpenEndsTheRunAndRemovesIt) {
  for (const ToolRun& c : RUNS_IN_PLACE) {
    RunFolder folder(c);
    RunOptions options = folder.options();
    bool temporary_seen = false;
    options.while_error_write_waits = [&](int program) {
      temporary_seen = temporary_file_appears(folder, program);
      kill(program, SIGINT);
    };
    RunResult result = run_program(c.program, c.arguments, options);
    EXPECT_TRUE(temporary_seen) << c.name;
    if (testing_windows_build()) {
      EXPECT_EQ(result.status, CONTROL_C_EXIT_STATUS) << c.name;
    } else {
      EXPECT_EQ(result.signal, SIGINT) << c.name;
    }
    EXPECT_EQ(read_file(folder.file("prog.bin")), c.input) << c.name;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"prog.bin"}) << c.name << ": no temporary file may be left";
  }
}

// ---- Closed standard handles ----

class ClosedStandardHandles : public ::testing::TestWithParam<std::pair<ToolRun, std::vector<int>>> {};

// A file the program opens must not take the place of a closed handle and receive its text.
TEST_P(ClosedStandardHandles, TheFileHoldsTheProductAlone) {
  const auto& [c, closed] = GetParam();
  if (testing_windows_build() && closed.size() == 3) GTEST_SKIP() << "wine itself hangs without any standard handle";
  RunFolder folder(c);
  RunOptions options = folder.options();
  options.closed_handles = closed;
  RunResult result = run_program(c.program, c.arguments, options);
  RunResult expected = completed(c, c.output);
  const std::vector<int>& handles = closed;  // no lambda of C++17 captures a structured binding
  auto is_closed = [&](int handle) { return std::find(handles.begin(), handles.end(), handle) != handles.end(); };
  if (is_closed(1)) expected.out = "";
  if (is_closed(2)) expected.err = "";
  expect_console(result, expected, "");
  EXPECT_EQ(read_file(folder.file(c.output)), c.product);
}

const std::vector<std::vector<int>> CLOSED_HANDLES = {{0}, {1}, {2}, {0, 1, 2}};

INSTANTIATE_TEST_SUITE_P(
    Tools, ClosedStandardHandles, ::testing::ValuesIn(every_pair(EVERY_RUN, CLOSED_HANDLES)), CaseName());

// sorn's product is standard output: closed, it is lost, and sorn says so.
TEST(ClosedStandardHandles, SornReportsItsLostOutput) {
  TemporaryFolder folder;
  write_file(folder.file("a.asm"), SOURCE);
  RunOptions options;
  options.directory = folder.path();
  options.closed_handles = {1};
  RunResult result = run_program("sorn", {"a.asm", "-cpm"}, options);
  EXPECT_EQ(result.err, "Error: can't write the output\a\r\n");
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(read_file(folder.file("a.asm")), SOURCE);
}

// ---- Console pipes that nobody reads ----

struct BrokenPipes {
  const char* name;
  bool output, error;  // standard output, standard error: a pipe whose reading end is closed
};

void PrintTo(const BrokenPipes& c, std::ostream* out) { *out << c.name; }

class BrokenConsolePipe : public ::testing::TestWithParam<std::pair<ToolRun, BrokenPipes>> {};

// quilmore and fennawick only report on the console; their status tells about the file. A pipe
// that nobody reads any more (| true, | head) must neither end them half way nor turn a finished
// file into a failure, which a script run under set -o pipefail would repeat.
TEST_P(BrokenConsolePipe, LeavesTheFileAndTheStatusOfACompleteRun) {
  const auto& [c, pipes] = GetParam();
  RunFolder folder(c);
  RunOptions options = folder.options();
  options.output_pipe_broken = pipes.output;
  options.error_pipe_broken = pipes.error;
  RunResult result = run_program(c.program, c.arguments, options);
  RunResult expected = completed(c, c.output);
  if (pipes.output) expected.out = "";
  if (pipes.error) expected.err = "";
  expect_console(result, expected, "");
  EXPECT_EQ(read_file(folder.file(c.output)), c.product);
  if (replaces_input(c)) {
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"prog.bin"});
  }
}

const std::vector<BrokenPipes> BROKEN_PIPES = {{"Output", true, false}, {"Error", false, true}, {"Both", true, true}};

INSTANTIATE_TEST_SUITE_P(
    Tools, BrokenConsolePipe, ::testing::ValuesIn(every_pair(EVERY_RUN, BROKEN_PIPES)), CaseName());

// An image written into a pipe that nobody reads is lost: a failed write, reported on standard
// error (standard output being the pipe), not an end by the signal.
TEST(BrokenConsolePipe, AnImageWrittenIntoItIsAFailedWrite) {
  if (testing_windows_build()) GTEST_SKIP() << STANDARD_OUTPUT_ON_WINDOWS;
  RunFolder folder(QUILMORE_NEW_FILE);
  RunOptions options = folder.options();
  options.output_pipe_broken = true;
  RunResult result = run_program("quilmorea", {"-o/dev/stdout", "prog.bin"}, options);
  expect_console(result,
      RunResult{"", crlf(QUILMORE_BANNER + QUILMORE_REPORT + "Error: can't write data[/dev/stdout] \n"), 8}, "");
}

// sorn's product is its standard output: it ends as a filter does when nobody reads it.
TEST(BrokenConsolePipe, EndsSornAsItEndsAFilter) {
  if (testing_windows_build()) GTEST_SKIP() << "SIGPIPE is a POSIX signal";
  TemporaryFolder folder;
  write_file(folder.file("a.asm"), SOURCE);
  RunOptions options;
  options.directory = folder.path();
  options.output_pipe_broken = true;
  RunResult result = run_program("sorn", {"a.asm", "-cpm"}, options);
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(result.err, "");
}

// ---- Names at the system's limit ----

TEST(LongNames, AnInputWithTheLongestNameIsReplacedInPlace) {
  const std::string name = std::string(251, 'n') + ".bin";  // 255 characters, the most a name may have
  for (const ToolRun& c : RUNS_IN_PLACE) {
    RunFolder folder(c, name);
    RunResult result = run_program(c.program, arguments_naming(c, name), folder.options());
    expect_console(result, completed(c, name), c.name);
    EXPECT_EQ(read_file(folder.file(name)), c.product) << c.name;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{name}) << c.name;
  }
}

// Folders nested below a temporary folder until their path is longer than the system takes at
// once (PATH_MAX, 4096 bytes): made, used and removed one name at a time.
class DeepFolder {
 public:
  DeepFolder() : deepest_(open(base_.path().c_str(), O_RDONLY | O_DIRECTORY)) {
    for (char letter = 'a'; path_.size() <= 5000; ++letter) {
      std::string name(250, letter);
      EXPECT_EQ(mkdirat(deepest_, name.c_str(), 0755), 0);
      int next = openat(deepest_, name.c_str(), O_RDONLY | O_DIRECTORY);
      close(deepest_);
      deepest_ = next;
      path_ += "/" + name;
      names_.push_back(name);
    }
  }
  ~DeepFolder() {
    for (const std::string& name : entries()) unlinkat(deepest_, name.c_str(), 0);
    for (auto name = names_.rbegin(); name != names_.rend(); ++name) {
      int parent = openat(deepest_, "..", O_RDONLY | O_DIRECTORY);
      unlinkat(parent, name->c_str(), AT_REMOVEDIR);
      close(deepest_);
      deepest_ = parent;
    }
    close(deepest_);
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;
  std::string path() const { return base_.path() + path_; }
  void write(const std::string& name, const std::string& bytes) const {
    int file = openat(deepest_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(file);
  }
  std::string read(const std::string& name) const {
    int file = openat(deepest_, name.c_str(), O_RDONLY);
    std::string bytes;
    char chunk[4096];
    for (ssize_t count; file >= 0 && (count = ::read(file, chunk, sizeof chunk)) > 0;) bytes.append(chunk, count);
    if (file >= 0) close(file);
    return bytes;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* folder = fdopendir(dup(deepest_));
    while (dirent* entry = readdir(folder)) {
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  TemporaryFolder base_;
  int deepest_;
  std::string path_;  // below base_
  std::vector<std::string> names_;
};

// The input is found and replaced relative to its folder, whose path need not fit PATH_MAX, as
// a new file in the same folder is written.
TEST(LongNames, AFileInAFolderBeyondThePathLimitIsWrittenAndReplaced) {
  if (testing_windows_build()) GTEST_SKIP() << "PATH_MAX and the folder handles these paths are reached by are POSIX";
  for (const ToolRun& c : EVERY_RUN) {
    DeepFolder folder;
    ASSERT_GT(folder.path().size(), 4096u);
    folder.write("prog.bin", c.input);
    RunOptions options;
    options.directory = folder.path();
    RunResult result = run_program(c.program, c.arguments, options);
    expect_console(result, completed(c, c.output), c.name);
    EXPECT_EQ(folder.read(c.output), c.product) << c.name;
    std::vector<std::string> expected_entries = {"prog.bin"};
    if (!replaces_input(c)) expected_entries = {"out.bin", "prog.bin"};
    EXPECT_EQ(folder.entries(), expected_entries) << c.name;
  }
}

// ---- The root folder ----

// A file directly in the root folder is replaced like any other, and the folder flushed after
// the rename is "/" itself. Seen in a chroot, where the program's input lies directly in "/".
TEST(RootFolder, AFileInTheRootIsReplacedAndTheRootFlushedAfterTheRename) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may chroot";
  for (const ToolRun& c : RUNS_IN_PLACE) {
    TemporaryFolder root, trace_folder;
    copy_program(c.program, root.path());
    write_file(root.file("prog.bin"), c.input);
    RunResult help = run_command({"chroot", root.path(), "/" + std::string(c.program)});
    if (help.status != 1)
      GTEST_SKIP() << "the program does not run in a chroot here (is it linked statically?): " << help.err;

    const std::string trace_file = trace_folder.file("trace");
    std::vector<std::string> command = {
        "strace", "-f", "-o", trace_file, "-e", "trace=execve,open,openat,rename,renameat,renameat2,fsync"};
    command.insert(command.end(), {"chroot", root.path(), "/" + std::string(c.program)});
    for (const std::string& argument : arguments_naming(c, "/prog.bin")) command.push_back(argument);
    RunResult result = run_command(command);
    expect_console(result, completed(c, "/prog.bin"), c.name);
    EXPECT_EQ(read_file(root.file("prog.bin")), c.product) << c.name;
    std::vector<std::string> expected_entries = {c.program, "prog.bin"};
    std::sort(expected_entries.begin(), expected_entries.end());
    EXPECT_EQ(folder_entries(root.path()), expected_entries) << c.name;

    // The program's own calls: the root opened as a folder, the rename, then that folder flushed.
    std::istringstream trace(read_file(trace_file));
    std::string root_handle;
    bool program_started = false, renamed = false, root_flushed = false;
    for (std::string line; std::getline(trace, line);) {
      std::size_t result_at = line.rfind(" = ");
      if (line.find("execve(\"/" + std::string(c.program)) != std::string::npos) program_started = true;
      if (!program_started || result_at == std::string::npos) continue;
      std::string returned = line.substr(result_at + 3);
      if (line.find("open") != std::string::npos && line.find("\"/\",") != std::string::npos &&
          line.find("O_DIRECTORY") != std::string::npos) {
        root_handle = returned;
      }
      if (line.find("rename") != std::string::npos && line.find("prog.bin") != std::string::npos && returned == "0") {
        renamed = true;
      }
      if (renamed && !root_handle.empty() && line.find("fsync(" + root_handle + ")") != std::string::npos) {
        root_flushed = true;
      }
    }
    EXPECT_TRUE(renamed) << c.name << "\n" << read_file(trace_file);
    EXPECT_TRUE(root_flushed) << c.name << "\n" << read_file(trace_file);
  }
}

// A folder "work" holding prog.bin, below a temporary folder that ORDINARY_USER may pass through,
// for runs as that user.
class WorkFolder {
 public:
  explicit WorkFolder(const std::string& input_bytes) : folder_(base_.file("work")) {
    chmod(base_.path().c_str(), 0755);
    std::filesystem::create_directory(folder_);
    write_file(input(), input_bytes);
  }
  const std::string& path() const { return folder_; }
  std::string file(const std::string& name) const { return folder_ + "/" + name; }
  std::string input() const { return file("prog.bin"); }

 private:
  TemporaryFolder base_;
  std::string folder_;
};

// ---- Access control lists and extended attributes ----

struct AccessCase {
  const char* name;
  bool ordinary_user;        // run as ORDINARY_USER, who owns the input and its folder
  unsigned mode;             // of prog.bin, before its list is set
  const char* access_list;   // setfacl -m for prog.bin; empty for none
  const char* default_list;  // setfacl -d -m for its folder, set after prog.bin was made; empty for none
};

void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.name; }

class AccessControl : public ::testing::TestWithParam<std::pair<AccessCase, ToolRun>> {};

// A replaced file keeps its access control list and its user.* attributes, as sed -i keeps the
// list; a file without a list gets none from the folder's default list, so neither a named
// user nor the group gains rights.
TEST_P(AccessControl, TheReplacementKeepsTheListAndTheUserAttributes) {
  const auto& [c, run] = GetParam();
  if (std::string why = why_no_access_lists(); !why.empty()) GTEST_SKIP() << why;
  if (c.ordinary_user && !why_no_ordinary_user().empty()) GTEST_SKIP() << why_no_ordinary_user();
  WorkFolder work(run.input);
  const std::string& folder = work.path();
  const std::string input = work.input();
  chmod(input.c_str(), c.mode);
  if (c.ordinary_user) {
    ASSERT_EQ(chown(folder.c_str(), ORDINARY_USER, ORDINARY_USER), 0);
    ASSERT_EQ(chown(input.c_str(), ORDINARY_USER, ORDINARY_USER), 0);
  }
  for (const std::vector<std::string>& setting :
      {std::vector<std::string>{"setfattr", "-n", "user.origin", "-v", "assembled", input},
          *c.access_list ? std::vector<std::string>{"setfacl", "-m", c.access_list, input} : std::vector<std::string>{},
          *c.default_list ? std::vector<std::string>{"setfacl", "-d", "-m", c.default_list, folder}
                          : std::vector<std::string>{}}) {
    if (setting.empty()) continue;
    if (std::string why = run_successfully(setting); !why.empty()) GTEST_SKIP() << why;
  }
  const std::string before = access_list_and_attributes(input);

  RunOptions options;
  options.directory = folder;
  options.ordinary_user = c.ordinary_user;
  RunResult result = run_program(run.program, run.arguments, options);
  expect_console(result, completed(run, "prog.bin"), "");
  EXPECT_EQ(read_file(input), run.product);
  EXPECT_EQ(access_list_and_attributes(input), before);
  EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"prog.bin"});
}

const std::vector<AccessCase> ACCESS_CASES = {
    {"NamedUserForTheSuperuser", false, 0640, "u:65534:rw", ""},
    {"NamedUserForTheOwner", true, 0600, "u:0:rw,g:0:r", ""},
    {"NoListInAFolderWithADefaultOne", false, 0640, "", "u:65534:rw"},
    {"ListAndDefaultList", false, 0600, "g:65534:r", "u:65534:rwx"},
};

INSTANTIATE_TEST_SUITE_P(
    Lists, AccessControl, ::testing::ValuesIn(every_pair(ACCESS_CASES, RUNS_IN_PLACE)), CaseName());

// ---- Write-protected files and read-only folders ----

enum Outcome { WRITTEN, REFUSED, REFUSED_FOR_THE_FOLDER };

struct Protection {
  const char* name;
  bool ordinary_user;           // run as ORDINARY_USER, otherwise as the superuser
  unsigned owner, group, mode;  // of prog.bin
  unsigned folder_mode;         // of its folder, which belongs to ORDINARY_USER
  Outcome outcome;
};

void PrintTo(const Protection& c, std::ostream* out) { *out << c.name; }

// A build of a tool, with the two refusals in its language.
struct Build {
  const ToolRun* run;
  const char* program;
  std::string cannot_open;
  std::string folder_read_only;
};

void PrintTo(const Build& c, std::ostream* out) { *out << c.program; }

// A build's cases are named by its program, the others' as case_names.h names them.
using ::case_name;
std::string case_name(const Build& c) { return c.program; }

const std::string ROMANIZED_FOLDER_READ_ONLY = "folder is read only, file cannot be replaced[prog.bin]\n";
const std::string JAPANESE_FOLDER_READ_ONLY =
    sjis("フォルダが読み込み専用のため、ファイルを置き換えられません。[prog.bin]\n");

const std::vector<Build> BUILDS = {
    {&QUILMORE_IN_PLACE, "quilmorea", "file cannot open[prog.bin]\n", ROMANIZED_FOLDER_READ_ONLY},
    {&QUILMORE_IN_PLACE, "quilmore", sjis("ファイルが開けません。[prog.bin]\n"), JAPANESE_FOLDER_READ_ONLY},
    {&FENNAWICK_IN_PLACE, "fennawicka", "ERROR: file cannot open[prog.bin]\n", ROMANIZED_FOLDER_READ_ONLY},
    {&FENNAWICK_IN_PLACE, "fennawick", sjis("エラー:ファイルが開けません。[prog.bin]\n"), JAPANESE_FOLDER_READ_ONLY},
};

class ProtectedInput : public ::testing::TestWithParam<std::pair<Protection, Build>> {};

// Replacing the input through a new file must not do what opening it for writing could not;
// a replaced file keeps its owner, group and permission bits, and is then made readable and
// writable by its owner.
TEST_P(ProtectedInput, IsReplacedOnlyAsOpeningItForWritingWould) {
  const auto& [c, build] = GetParam();
  if (std::string why = c.ordinary_user ? why_no_ordinary_user() : why_no_other_owner(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  WorkFolder work(build.run->input);
  const std::string& folder = work.path();
  const std::string input = work.input();
  ASSERT_EQ(chown(input.c_str(), c.owner, c.group), 0);
  ASSERT_EQ(chmod(input.c_str(), c.mode), 0);
  ASSERT_EQ(chown(folder.c_str(), ORDINARY_USER, ORDINARY_USER), 0);
  ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);

  RunOptions options;
  options.directory = folder;
  options.ordinary_user = c.ordinary_user;
  RunResult result = run_program(build.program, build.run->arguments, options);

  struct stat after = status_of(input);
  EXPECT_EQ(after.st_uid, c.owner);
  EXPECT_EQ(after.st_gid, c.group);
  EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"prog.bin"});
  if (c.outcome == WRITTEN) {
    expect_console(result, completed(*build.run, "prog.bin"), "");
    EXPECT_EQ(read_file(input), build.run->product);
    EXPECT_EQ(after.st_mode & 07777, c.mode | 0600);
  } else {
    expect_console(
        result, RunResult{"", crlf(c.outcome == REFUSED ? build.cannot_open : build.folder_read_only), 255}, "");
    EXPECT_EQ(read_file(input), build.run->input);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
  }
}

constexpr unsigned ROOT = 0;
constexpr unsigned USER = ORDINARY_USER;

const std::vector<Protection> PROTECTIONS = {
    {"OwnReadOnlyFile", true, USER, USER, 0444, 0755, REFUSED},
    {"AnotherUsersFile", true, ROOT, ROOT, 0644, 0755, REFUSED},
    // The owner cannot be given to a new file: the file is written in place.
    {"AnotherUsersGroupWritableFile", true, ROOT, USER, 0664, 0755, WRITTEN},
    {"OwnFileInAReadOnlyFolder", true, USER, USER, 0644, 0555, REFUSED_FOR_THE_FOLDER},
    // A folder its owner may write and enter but not list can only be opened as a place.
    {"OwnFileInAFolderItMayNotList", true, USER, USER, 0644, 0300, WRITTEN},
    {"AnotherUsersFileForTheSuperuser", false, USER, USER, 0640, 0755, WRITTEN},
    {"ReadOnlyFileForTheSuperuser", false, USER, USER, 0444, 0755, WRITTEN},
    {"SetGroupFileForTheSuperuser", false, USER, USER, 02750, 0755, WRITTEN},
    // The group is not the owner's: each keeps its own number.
    {"FileOfAnotherGroupForTheSuperuser", false, USER, ROOT, 0640, 0755, WRITTEN},
};

INSTANTIATE_TEST_SUITE_P(
    OwnersAndModes, ProtectedInput, ::testing::ValuesIn(every_pair(PROTECTIONS, BUILDS)), CaseName());

// ---- Append-only and immutable files and folders ----

struct FlagCase {
  const char* name;
  const char* flag;  // for chattr
  bool on_folder;    // the input's folder has it, not the input
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }

// A file that opening for writing, truncating it, would be refused by the system, whoever opens
// it (append-only, immutable), and one in a folder where no file may be renamed or removed, is
// refused as opening it would be, before anything is written.
class ProtectedByAFlag : public ::testing::TestWithParam<std::pair<FlagCase, Build>> {};

TEST_P(ProtectedByAFlag, IsRefusedBeforeAnythingIsWritten) {
  const auto& [c, build] = GetParam();
  RunFolder folder(*build.run);
  AttributeFlag flag(c.on_folder ? folder.path() : folder.file("prog.bin"), c.flag);
  if (!flag.why_not().empty()) GTEST_SKIP() << flag.why_not();
  RunResult result = run_program(build.program, build.run->arguments, folder.options());
  expect_console(result, RunResult{"", crlf(build.cannot_open), 255}, "");
  EXPECT_EQ(read_file(folder.file("prog.bin")), build.run->input);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"prog.bin"});
}

const std::vector<FlagCase> FLAGS = {{"AppendOnlyFile", "a", false}, {"ImmutableFile", "i", false},
    {"AppendOnlyFolder", "a", true}, {"ImmutableFolder", "i", true}};

INSTANTIATE_TEST_SUITE_P(Flags, ProtectedByAFlag, ::testing::ValuesIn(every_pair(FLAGS, BUILDS)), CaseName());

// ---- Every file written: a failed run leaves it as it was ----

const std::string PREVIOUS_FILE = "previous file";  // shorter than any product, so that a new one grows

// The romanized cannot-open message of the run's tool, naming the file.
std::string cannot_open(const ToolRun& c, const std::string& name) {
  return (std::string(c.program) == "quilmorea" ? "file cannot open[" : "ERROR: file cannot open[") + name + "]\n";
}

RunResult refused(const ToolRun& c, const std::string& name) { return RunResult{"", crlf(cannot_open(c, name)), 255}; }

// A folder for the run in which the file it writes already stands: the input itself, or out.bin
// beside it holding PREVIOUS_FILE. What the file held before the run.
class FolderWithTheOutput : public RunFolder {
 public:
  explicit FolderWithTheOutput(const ToolRun& c) : RunFolder(c), output_(file(c.output)) {
    if (!replaces_input(c)) write_file(output_, PREVIOUS_FILE);
    before_ = read_file(output_);
  }
  const std::string& output() const { return output_; }
  // Whether the output holds what it held before the run, and no other file was left.
  void expect_untouched(const ToolRun& c) const {
    EXPECT_EQ(read_file(output_), before_) << c.name;
    EXPECT_EQ(read_file(file("prog.bin")), c.input) << c.name;
    std::vector<std::string> expected = {"prog.bin"};
    if (!replaces_input(c)) expected = {"out.bin", "prog.bin"};
    EXPECT_EQ(entries(), expected) << c.name << ": no temporary file may be left";
  }

 private:
  std::string output_;
  std::string before_;
};

struct IdentityFault {
  const char* name;
  const char* call;
  const char* error;
};

void PrintTo(const IdentityFault& c, std::ostream* out) { *out << c.name; }

class FailingIdentityCopy : public ::testing::TestWithParam<std::pair<ToolRun, IdentityFault>> {};

// The new file could not take the identity of the one it replaces: the run is refused before
// anything is written, and the file stays as it was. Nothing is ever written in its place then.
TEST_P(FailingIdentityCopy, RefusesTheRunAndLeavesTheFile) {
  const auto& [c, fault] = GetParam();
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  if (std::string why = why_no_access_lists(); !why.empty()) GTEST_SKIP() << why;
  FolderWithTheOutput folder(c);
  if (std::string why = run_successfully({"setfattr", "-n", "user.origin", "-v", "assembled", folder.output()});
      !why.empty()) {
    GTEST_SKIP() << why;
  }
  std::string injection = "inject=" + std::string(fault.call) + ":error=" + fault.error + ":when=1";
  RunResult result = run_traced(injection, c, folder.options());
  expect_console(result, refused(c, c.output), injection);
  folder.expect_untouched(c);
}

const std::vector<IdentityFault> IDENTITY_FAULTS = {
    {"OwnerOnAFullDisk", "fchown", "ENOSPC"},
    {"OwnerOverQuota", "fchown", "EDQUOT"},
    {"OwnerAndAFailingDisk", "fchown", "EIO"},
    {"PermissionsAndAFailingDisk", "fchmod", "EIO"},
    {"AttributeListAndAFailingDisk", "flistxattr", "EIO"},
    {"AttributeOnAFullDisk", "fsetxattr", "ENOSPC"},
    {"AttributeOverQuota", "fsetxattr", "EDQUOT"},
    {"AccessListAndAFailingDisk", "fremovexattr", "EIO"},
};

INSTANTIATE_TEST_SUITE_P(
    Tools, FailingIdentityCopy, ::testing::ValuesIn(every_pair(EVERY_RUN, IDENTITY_FAULTS)), CaseName());

// Where only the superuser could give the new file the owner or group of the one it replaces
// (here made so for the superuser too), the complete new contents are copied over the file.
class OwnerNotOurs : public ::testing::TestWithParam<ToolRun> {};

const std::string OWNER_NOT_OURS = "inject=fchown:error=EPERM";

TEST_P(OwnerNotOurs, TheCompleteContentsAreCopiedOverTheFile) {
  const ToolRun& c = GetParam();
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  FolderWithTheOutput folder(c);
  struct stat before = status_of(folder.output());
  RunResult result = run_traced(OWNER_NOT_OURS, c, folder.options());
  expect_console(result, completed(c, c.output), "");
  EXPECT_EQ(read_file(folder.output()), c.product);
  EXPECT_EQ(status_of(folder.output()).st_ino, before.st_ino) << "the file itself, not a new one";
  EXPECT_EQ(folder.entries().size(), replaces_input(c) ? 1u : 2u) << "no temporary file may be left";
}

// What the new contents add to the file is written first: a disk that has no room for it fails
// the run before one byte of the file is overwritten. The growth of the large runs takes more
// than one write, and the disk is full from the second write on.
class NoRoomToGrow : public ::testing::TestWithParam<ToolRun> {};

TEST_P(NoRoomToGrow, LeavesTheFileWhoseOwnerIsNotOurs) {
  const ToolRun& c = GetParam();
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  FolderWithTheOutput folder(c);
  RunResult result = run_program_under_strace(
      {"-e", OWNER_NOT_OURS, "-e", "inject=pwrite64:error=ENOSPC:when=2+"}, c.program, c.arguments, folder.options());
  expect_console(result, failed_write(c, c.output), "");
  folder.expect_untouched(c);
}

// An image of 40 KiB, and the longest program fennawick takes behind its header, over a short file.
const std::string LARGE_IMAGE = program_bytes(0xA000);
const std::string LONGEST_PROGRAM = program_bytes(31000);
const ToolRun QUILMORE_LARGE_IMAGE = {"QuilmoreLargeImage", "quilmorea", {"-o", "out.bin", "prog.bin"},
    intel_hex_file(0, LARGE_IMAGE), "out.bin", LARGE_IMAGE, "start=0 , ad_end=9FFF  ,size=0xA000 (40960)\n",
    QUILMORE_BANNER, true, "Error: can't write data["};
const ToolRun FENNAWICK_LONGEST_PROGRAM = {"FennawickLongestProgram", "fennawicka", {"prog.bin", "out.bin"},
    LONGEST_PROGRAM, "out.bin", bload_header(0x8100, 31000, 0x8100) + LONGEST_PROGRAM,
    "ORG=8100H , Load byte size=7918H  ,Run address=8100H \n", FENNAWICK_BANNER, false,
    "Error: can't write program data["};

INSTANTIATE_TEST_SUITE_P(Tools, OwnerNotOurs,
    ::testing::Values(QUILMORE_IN_PLACE, FENNAWICK_IN_PLACE, QUILMORE_NEW_FILE, FENNAWICK_NEW_FILE,
        QUILMORE_LARGE_IMAGE, FENNAWICK_LONGEST_PROGRAM),
    CaseName());
INSTANTIATE_TEST_SUITE_P(
    Tools, NoRoomToGrow, ::testing::Values(QUILMORE_LARGE_IMAGE, FENNAWICK_LONGEST_PROGRAM), CaseName());

// A small ext4 file system of its own, mounted through a loop device in a temporary folder, on
// which a test can fill every block.
class SmallDisk {
 public:
  SmallDisk() : mount_point_(folder_.file("disk")) {
    if (testing_windows_build()) {
      why_not_ = "a loop-mounted ext4 file system is Linux's";
      return;
    }
    if (geteuid() != 0) {
      why_not_ = "only the superuser may mount a file system";
      return;
    }
    if (!command_exists("mkfs.ext4")) {
      why_not_ = "mkfs.ext4 is missing: install the Debian package e2fsprogs";
      return;
    }
    const std::string image = folder_.file("disk.img");
    std::filesystem::create_directory(mount_point_);
    // 1 KiB blocks, none kept for the superuser, who runs the programs here.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"truncate", "-s", "4M", image},
             std::vector<std::string>{"mkfs.ext4", "-q", "-F", "-m", "0", "-b", "1024", image},
             std::vector<std::string>{"mount", "-o", "loop", image, mount_point_}}) {
      if (std::string why = run_successfully(command); !why.empty()) {
        why_not_ = "a loop-mounted file system cannot be made here: " + why;
        return;
      }
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) run_command({"umount", mount_point_});
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& why_not() const { return why_not_; }
  std::string file(const std::string& name) const { return mount_point_ + "/" + name; }
  // Takes every free block, with a file of zeros.
  void fill() const { run_command({"dd", "if=/dev/zero", "of=" + file("filler"), "bs=1024"}); }
  RunOptions options() const {
    RunOptions options;
    options.directory = mount_point_;
    return options;
  }
  std::vector<std::string> entries() const { return folder_entries(mount_point_); }

 private:
  TemporaryFolder folder_;
  std::string mount_point_;
  std::string why_not_;
  bool mounted_ = false;
};

// What a file holds: its bytes, its access control list and its user.* attributes.
std::string whole_file(const std::string& path) { return read_file(path) + access_list_and_attributes(path); }

struct FullDiskCase {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  std::string input;                // prog.bin
  std::vector<std::string> strace;  // options of strace to run the program under; none to run it as it is
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

// On a disk where not one block is left, no run loses the file it was to replace, however far
// it gets: its attributes, its contents, or (with the owner not this user's to give) the copy
// over the file itself.
TEST_P(FullDisk, LeavesTheFileItWasToReplace) {
  const FullDiskCase& c = GetParam();
  if (!c.strace.empty()) {
    if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  }
  if (std::string why = why_no_access_lists(); !why.empty()) GTEST_SKIP() << why;
  SmallDisk disk;
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  write_file(disk.file("prog.bin"), c.input);
  write_file(disk.file("prog.hex"), hex_text());
  for (const char* name : {"user.origin", "user.checked"}) {
    ASSERT_EQ(run_successfully({"setfattr", "-n", name, "-v", std::string(200, 'v'), disk.file("prog.bin")}), "");
  }
  const std::string before = whole_file(disk.file("prog.bin"));
  disk.fill();
  const std::vector<std::string> entries = disk.entries();
  RunResult result = c.strace.empty() ? run_program(c.program, c.arguments, disk.options())
                                      : run_program_under_strace(c.strace, c.program, c.arguments, disk.options());
  EXPECT_TRUE(result.status == 8 || result.status == 255) << result.status << "\n" << result.out << result.err;
  EXPECT_EQ(whole_file(disk.file("prog.bin")), before);
  EXPECT_EQ(disk.entries(), entries) << "no temporary file may be left";
}

const std::string KILOBYTE_PROGRAM = program_bytes(1024);

const FullDiskCase FULL_DISK_CASES[] = {
    {"FennawickOverItsInput", "fennawicka", {"prog.bin"}, KILOBYTE_PROGRAM, {}},
    {"QuilmoreOverItsInput", "quilmorea", {"prog.bin"}, hex_text(), {}},
    {"QuilmoreOverAnotherFile", "quilmorea", {"-o", "prog.bin", "prog.hex"}, KILOBYTE_PROGRAM, {}},
    {"FennawickOverItsInputWithTheOwnerNotOurs", "fennawicka", {"prog.bin"}, KILOBYTE_PROGRAM, {"-e", OWNER_NOT_OURS}},
    {"QuilmoreOverItsInputWithTheOwnerNotOurs", "quilmorea", {"prog.bin"}, hex_text(), {"-e", OWNER_NOT_OURS}},
};

INSTANTIATE_TEST_SUITE_P(Tools, FullDisk, ::testing::ValuesIn(FULL_DISK_CASES), CaseName());

// Runs of one tool side by side, writing one file (two rules of a Makefile for one file under
// make -j): each leaves a whole file, the last one to finish wins. The first run, of a short
// file, is held back at each write while the second, of a long one, runs from start to end.
TEST(ConcurrentRuns, EachLeavesAWholeFile) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* program;
    const char* short_arguments;  // a.in, then b.in, each to out.bin
    const char* long_arguments;
    std::string short_input, long_input;
    std::string short_product, long_product;
  };
  const std::string short_bytes(0x100, 'S'), long_bytes(0x7000, 'L');
  for (const Case& c : {Case{"quilmorea", "-o out.bin a.in", "-o out.bin b.in", intel_hex_file(0, short_bytes),
                            intel_hex_file(0, long_bytes), short_bytes, long_bytes},
           Case{"fennawicka", "a.in out.bin", "b.in out.bin", short_bytes, long_bytes,
               bload_header(0x8100, 0x100, 0x8100) + short_bytes, bload_header(0x8100, 0x7000, 0x8100) + long_bytes}}) {
    TemporaryFolder folder;
    write_file(folder.file("a.in"), c.short_input);
    write_file(folder.file("b.in"), c.long_input);
    RunOptions options;
    options.directory = folder.path();
    const std::string held_back =
        "strace -o /dev/null -E ASAN_OPTIONS=detect_leaks=0 -e inject=write:delay_enter=300000 \"$0\" ";
    run_command({"sh", "-c",
                    "{ " + held_back + c.short_arguments + " & sleep 0.1; \"$0\" " + c.long_arguments +
                        "; wait; } > /dev/null 2>&1",
                    program_path(c.program)},
        options);
    std::string output = read_file(folder.file("out.bin"));
    EXPECT_TRUE(output == c.short_product || output == c.long_product)
        << c.program << ": " << output.size() << " bytes";
    EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"a.in", "b.in", "out.bin"})) << c.program;
  }
}

// A new file gets the permissions that creating it gives (0666 less the umask), then readable
// and writable by its owner, as every written file.
TEST(NewOutput, TakesThePermissionsCreatingItWouldGive) {
  if (testing_windows_build()) GTEST_SKIP() << "the umask and permission bits are POSIX's";
  for (const ToolRun& c : {QUILMORE_NEW_FILE, FENNAWICK_NEW_FILE}) {
    for (const auto& [umask, mode] : std::vector<std::pair<std::string, unsigned>>{
             {"022", 0644}, {"027", 0640}, {"077", 0600}, {"277", 0600}, {"000", 0666}}) {
      RunFolder folder(c);
      std::vector<std::string> command = {
          "sh", "-c", "umask " + umask + " && exec \"$0\" \"$@\"", program_path(c.program)};
      command.insert(command.end(), c.arguments.begin(), c.arguments.end());
      expect_console(run_command(command, folder.options()), completed(c, c.output), c.name);
      EXPECT_EQ(status_of(folder.file(c.output)).st_mode & 07777, mode) << c.name << ", umask " << umask;
    }
  }
}

// A file that stood under the output's name is replaced as the input is: it keeps its owner,
// group, permission bits, access control list and user.* attributes.
TEST(ExistingOutput, KeepsItsIdentity) {
  if (std::string why = why_no_other_owner(); !why.empty()) GTEST_SKIP() << why;
  if (std::string why = why_no_access_lists(); !why.empty()) GTEST_SKIP() << why;
  for (const ToolRun& c : {QUILMORE_NEW_FILE, FENNAWICK_NEW_FILE}) {
    FolderWithTheOutput folder(c);
    ASSERT_EQ(chown(folder.output().c_str(), ORDINARY_USER, ORDINARY_USER), 0);
    for (const std::vector<std::string>& setting :
        {std::vector<std::string>{"setfattr", "-n", "user.origin", "-v", "linked", folder.output()},
            std::vector<std::string>{"setfacl", "-m", "u:0:rw", folder.output()}}) {
      if (std::string why = run_successfully(setting); !why.empty()) GTEST_SKIP() << why;
    }
    ASSERT_EQ(chmod(folder.output().c_str(), 0640), 0);  // the list's mask: r
    const std::string before = access_list_and_attributes(folder.output());
    expect_console(run_program(c.program, c.arguments, folder.options()), completed(c, c.output), c.name);
    EXPECT_EQ(read_file(folder.output()), c.product) << c.name;
    struct stat after = status_of(folder.output());
    EXPECT_EQ(after.st_uid, ORDINARY_USER) << c.name;
    EXPECT_EQ(after.st_gid, ORDINARY_USER) << c.name;
    EXPECT_EQ(after.st_mode & 07777, 0640u) << c.name;
    EXPECT_EQ(access_list_and_attributes(folder.output()), before) << c.name;
  }
}

struct OutputProtection {
  const char* name;
  bool output_exists;     // out.bin stands in the folder, belonging to ORDINARY_USER
  unsigned output_mode;   // its permission bits
  unsigned folder_mode;   // those of its folder, which belongs to ORDINARY_USER
  bool folder_read_only;  // refused with the message of a folder that is read only, else cannot open
};

void PrintTo(const OutputProtection& c, std::ostream* out) { *out << c.name; }

class ProtectedOutput : public ::testing::TestWithParam<std::pair<OutputProtection, ToolRun>> {};

// An output is refused wherever opening it for writing would be refused, and where no new file
// may stand in for an existing one; the file stays as it was, and none is made.
TEST_P(ProtectedOutput, IsRefusedAndLeftAsItWas) {
  const auto& [c, run] = GetParam();
  if (std::string why = why_no_ordinary_user(); !why.empty()) GTEST_SKIP() << why;
  WorkFolder work(run.input);
  const std::string& folder = work.path();
  chmod(work.input().c_str(), 0644);
  std::vector<std::string> expected_entries = {"prog.bin"};
  if (c.output_exists) {
    write_file(folder + "/out.bin", PREVIOUS_FILE);
    ASSERT_EQ(chown((folder + "/out.bin").c_str(), ORDINARY_USER, ORDINARY_USER), 0);
    ASSERT_EQ(chmod((folder + "/out.bin").c_str(), c.output_mode), 0);
    expected_entries = {"out.bin", "prog.bin"};
  }
  ASSERT_EQ(chown(folder.c_str(), ORDINARY_USER, ORDINARY_USER), 0);
  ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
  RunOptions options;
  options.directory = folder;
  options.ordinary_user = true;
  RunResult result = run_program(run.program, run.arguments, options);
  std::string message =
      c.folder_read_only ? "folder is read only, file cannot be replaced[out.bin]\n" : cannot_open(run, "out.bin");
  expect_console(result, RunResult{"", crlf(message), 255}, "");
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(folder_entries(folder), expected_entries);
  if (c.output_exists) {
    EXPECT_EQ(read_file(folder + "/out.bin"), PREVIOUS_FILE);
  }
}

const std::vector<OutputProtection> OUTPUT_PROTECTIONS = {
    {"OwnReadOnlyFile", true, 0444, 0755, false},
    {"OwnFileInAReadOnlyFolder", true, 0644, 0555, true},
    {"NewFileInAReadOnlyFolder", false, 0, 0555, false},
};

INSTANTIATE_TEST_SUITE_P(OwnersAndModes, ProtectedOutput,
    ::testing::ValuesIn(every_pair(OUTPUT_PROTECTIONS, std::vector<ToolRun>{QUILMORE_NEW_FILE, FENNAWICK_NEW_FILE})),
    CaseName());

class OutputProtectedByAFlag : public ::testing::TestWithParam<std::pair<FlagCase, ToolRun>> {};

// An existing output that is append-only or immutable, or stands in such a folder, is refused as
// the input is.
TEST_P(OutputProtectedByAFlag, IsRefusedBeforeAnythingIsWritten) {
  const auto& [c, run] = GetParam();
  FolderWithTheOutput folder(run);
  AttributeFlag flag(c.on_folder ? folder.path() : folder.output(), c.flag);
  if (!flag.why_not().empty()) GTEST_SKIP() << flag.why_not();
  expect_console(run_program(run.program, run.arguments, folder.options()), refused(run, "out.bin"), "");
  folder.expect_untouched(run);
}

INSTANTIATE_TEST_SUITE_P(Flags, OutputProtectedByAFlag,
    ::testing::ValuesIn(every_pair(FLAGS, std::vector<ToolRun>{QUILMORE_NEW_FILE, FENNAWICK_NEW_FILE})), CaseName());

class SignalDuringOutput : public ::testing::TestWithParam<std::pair<ToolRun, Signal>> {};

// A signal that ends the run while its output is written leaves the file that stood under its
// name, and no temporary file.
TEST_P(SignalDuringOutput, LeavesTheFileThatWasThere) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  const auto& [c, signal] = GetParam();
  FolderWithTheOutput folder(c);
  RunResult result = run_traced(signal_at_second_write(signal.number), c, folder.options());
  EXPECT_EQ(result.signal, signal.number) << result.out << result.err;
  folder.expect_untouched(c);
}

INSTANTIATE_TEST_SUITE_P(Tools, SignalDuringOutput,
    ::testing::ValuesIn(every_pair(std::vector<ToolRun>{QUILMORE_NEW_FILE, FENNAWICK_NEW_FILE}, SIGNALS)), CaseName());

// ---- Names of standard streams the program was started without ----

struct ClosedStreamName {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  int closed;       // the standard handle the program starts without
  std::string err;  // standard error of the run
  int status;
};

void PrintTo(const ClosedStreamName& c, std::ostream* out) { *out << c.name; }

class ClosedStreamNamed : public ::testing::TestWithParam<ClosedStreamName> {};

// A name that leads to a standard handle the program was started without is no way to a file:
// the stream is closed, so the product written there would be lost, and a source read there
// would be empty. Such a name is refused as one that cannot be opened (as cp and cat fail).
TEST_P(ClosedStreamNamed, IsRefusedAsAFileThatCannotBeOpened) {
  const ClosedStreamName& c = GetParam();
  if (testing_windows_build()) GTEST_SKIP() << "/dev/stdout and the folder of handles are POSIX's";
  TemporaryFolder folder;
  write_file(folder.file("p.hex"), hex_text());
  write_file(folder.file("p.bin"), PROGRAM);
  write_file(folder.file("a.asm"), SOURCE);
  RunOptions options;
  options.directory = folder.path();
  options.closed_handles = {c.closed};
  RunResult result = run_program(c.program, c.arguments, options);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"a.asm", "p.bin", "p.hex"}));
}

const ClosedStreamName CLOSED_STREAM_NAMES[] = {
    {"QuilmoreOutputToClosedStandardOutput", "quilmorea", {"-o", "/dev/stdout", "p.hex"}, 1,
        crlf("file cannot open[/dev/stdout]\n"), 255},
    {"QuilmoreOutputThroughTheFolderOfHandles", "quilmorea", {"-o", "/proc/self/fd/1", "p.hex"}, 1,
        crlf("file cannot open[/proc/self/fd/1]\n"), 255},
    {"QuilmoreOutputThroughDevFd", "quilmorea", {"-o", "/dev/fd/1", "p.hex"}, 1, crlf("file cannot open[/dev/fd/1]\n"),
        255},
    {"QuilmoreOutputToClosedStandardError", "quilmorea", {"-o", "/dev/stderr", "p.hex"}, 2, "", 255},
    {"FennawickOutputToClosedStandardOutput", "fennawicka", {"p.bin", "/dev/stdout"}, 1,
        crlf("ERROR: file cannot open[/dev/stdout]\n"), 255},
    {"FennawickInputFromClosedStandardInput", "fennawicka", {"/dev/stdin", "x.bin"}, 0,
        crlf("Error: file cannot open[/dev/stdin]\n"), 255},
    {"QuilmoreInputFromClosedStandardInput", "quilmorea", {"-o", "x.bin", "/dev/stdin"}, 0,
        crlf("file cannot open[/dev/stdin]\n"), 255},
    {"SornSourceFromClosedStandardInput", "sorn", {"/dev/stdin", "-cpm"}, 0, "Error: file can't open[/dev/stdin]\a\r\n",
        255},
};

INSTANTIATE_TEST_SUITE_P(Tools, ClosedStreamNamed, ::testing::ValuesIn(CLOSED_STREAM_NAMES), CaseName());

// ---- Folders this user may write but not read ----

class FlaggedUnreadableFolder : public ::testing::TestWithParam<std::pair<FlagCase, Build>> {};

// A folder that its user may enter and write but not read is opened only as a place; its flags
// are read all the same, and an append-only or immutable one refuses the replacement before a
// temporary file is made that could not be removed.
TEST_P(FlaggedUnreadableFolder, RefusesTheReplacementBeforeAnythingIsWritten) {
  const auto& [c, build] = GetParam();
  if (std::string why = why_no_ordinary_user(); !why.empty()) GTEST_SKIP() << why;
  WorkFolder work(build.run->input);
  const std::string& folder = work.path();
  const std::string input = work.input();
  ASSERT_EQ(chown(input.c_str(), ORDINARY_USER, ORDINARY_USER), 0);
  ASSERT_EQ(chown(folder.c_str(), ORDINARY_USER, ORDINARY_USER), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0333), 0);
  AttributeFlag flag(folder, c.flag);
  if (!flag.why_not().empty()) GTEST_SKIP() << flag.why_not();
  RunOptions options;
  options.directory = folder;
  options.ordinary_user = true;
  RunResult result = run_program(build.program, build.run->arguments, options);
  expect_console(result, RunResult{"", crlf(build.cannot_open), 255}, "");
  EXPECT_EQ(read_file(input), build.run->input);
  EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"prog.bin"}) << "no temporary file may be left";
}

INSTANTIATE_TEST_SUITE_P(Flags, FlaggedUnreadableFolder,
    ::testing::ValuesIn(
        every_pair(std::vector<FlagCase>{{"AppendOnlyFolder", "a", true}, {"ImmutableFolder", "i", true}},
            std::vector<Build>{BUILDS[0], BUILDS[2]})),
    CaseName());

// ---- A file bound over another ----

// A file bind-mounted over another (the usual single-file volume of a container) is a mount
// point: no file may be renamed over it, so the complete new contents are copied over it.
TEST(BoundFile, IsReplacedByCopyingTheContentsOverIt) {
  if (testing_windows_build()) GTEST_SKIP() << "bind mounts are Linux's";
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may bind-mount a file";
  for (const ToolRun& c : RUNS_IN_PLACE) {
    RunFolder folder(c);
    write_file(folder.file("volume.bin"), "");
    if (std::string why = run_successfully({"mount", "--bind", folder.file("prog.bin"), folder.file("volume.bin")});
        !why.empty()) {
      GTEST_SKIP() << why;
    }
    RunResult result = run_program(c.program, arguments_naming(c, "volume.bin"), folder.options());
    run_command({"umount", folder.file("volume.bin")});
    expect_console(result, completed(c, "volume.bin"), c.name);
    EXPECT_EQ(read_file(folder.file("prog.bin")), c.product) << c.name;
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"prog.bin", "volume.bin"})) << c.name;
  }
}

// ---- After the rename ----

// Once the new file is renamed into place, nothing looks a name up again: the file's mode is
// set on the open file before the rename, so a folder swapped meanwhile changes nothing else.
TEST(AfterTheRename, NoNameIsLookedUp) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser replaces a read-only file, whose mode must change";
  for (const ToolRun& c : EVERY_RUN) {
    FolderWithTheOutput folder(c);
    chmod(folder.output().c_str(), 0444);
    TemporaryFolder trace_folder;
    const std::string trace_file = trace_folder.file("trace");
    RunResult result = run_program_under_strace(
        {"-o", trace_file, "-e", "trace=%file,fchmod"}, c.program, c.arguments, folder.options());
    expect_console(result, completed(c, c.output), c.name);
    EXPECT_EQ(status_of(folder.output()).st_mode & 07777, 0644u) << c.name;
    std::vector<std::string> lines = printed_lines(read_file(trace_file));
    auto rename = std::find_if(lines.begin(), lines.end(),
        [](const std::string& line) { return line.rfind("rename", 0) == 0 && line.find(" = 0") != std::string::npos; });
    ASSERT_NE(rename, lines.end()) << c.name << "\n" << read_file(trace_file);
    for (auto line = rename + 1; line != lines.end(); ++line) {
      EXPECT_TRUE(line->rfind("+++", 0) == 0) << c.name << ": after the rename: " << *line;
    }
  }
}

// ---- The folder flushed after the rename ----

// Whether a trace made with strace -y (each handle shown with its path, as 3</tmp/work>) shows
// a rename onto prog.bin, then a flush of a handle of the folder.
bool folder_flushed_after_the_rename(const std::string& trace, const std::string& folder) {
  std::istringstream lines(trace);
  bool renamed = false;
  for (std::string line; std::getline(lines, line);) {
    bool succeeded = line.size() >= 4 && line.compare(line.size() - 4, 4, " = 0") == 0;
    if (line.rfind("rename", 0) == 0 && line.find("prog.bin\"") != std::string::npos && succeeded) renamed = true;
    if (renamed && line.rfind("fsync(", 0) == 0 && line.find("<" + folder + ">)") != std::string::npos) return true;
  }
  return false;
}

struct FlushCase {
  const char* name;
  const char* working_folder;  // below the base folder, which holds work/prog.bin
  const char* input;           // the name the run is given
  const char* link;            // a symbolic link to work/prog.bin made in the base folder; nullptr for none
};

void PrintTo(const FlushCase& c, std::ostream* out) { *out << c.name; }

class FolderFlush : public ::testing::TestWithParam<std::pair<FlushCase, ToolRun>> {};

// Once the replacement is renamed over the input, the folder it was renamed in is flushed, so
// that the new name survives a power loss: the folder of the file replaced, wherever the name
// given is read from. The root folder's case is RootFolder's, in a chroot.
TEST_P(FolderFlush, TheFolderOfTheReplacedFileIsFlushedAfterTheRename) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  const auto& [c, run] = GetParam();
  TemporaryFolder base, trace_folder;
  const std::string folder = std::filesystem::canonical(base.path()).string() + "/work";
  std::filesystem::create_directory(folder);
  write_file(folder + "/prog.bin", run.input);
  if (c.link) std::filesystem::create_symlink("work/prog.bin", base.file(c.link));
  RunOptions options;
  options.directory = base.file(c.working_folder);
  const std::string trace_file = trace_folder.file("trace");
  RunResult result = run_program_under_strace({"-o", trace_file, "-y", "-e", "trace=rename,renameat,renameat2,fsync"},
      run.program, arguments_naming(run, c.input), options);
  expect_console(result, completed(run, c.input), "");
  EXPECT_EQ(read_file(folder + "/prog.bin"), run.product);
  EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"prog.bin"});
  const std::string trace = read_file(trace_file);
  EXPECT_TRUE(folder_flushed_after_the_rename(trace, folder)) << trace;
}

const std::vector<FlushCase> FLUSH_CASES = {
    {"NamedInItsFolder", "work", "prog.bin", nullptr},
    {"NamedByAPath", "", "work/prog.bin", nullptr},
    {"NamedByALinkInAnotherFolder", "", "link.bin", "link.bin"},
};

INSTANTIATE_TEST_SUITE_P(
    RenamedInPlace, FolderFlush, ::testing::ValuesIn(every_pair(FLUSH_CASES, RUNS_IN_PLACE)), CaseName());

// ---- The temporary file: unnamed where the system makes one, named where it does not ----

// The files a run leaves in its folder: the input, and the output beside it.
std::vector<std::string> entries_after(const ToolRun& c) {
  if (replaces_input(c)) return {"prog.bin"};
  return {"out.bin", "prog.bin"};
}

// The lines of a trace of the run (strace -o) with the options, such as -e trace=openat, in a
// folder where the file it writes stands already when output_exists is true.
std::vector<std::string> trace_of(
    const ToolRun& c, bool output_exists, const std::vector<std::string>& strace_options = {}) {
  RunFolder folder(c);
  if (output_exists && !replaces_input(c)) write_file(folder.file(c.output), PREVIOUS_FILE);
  TemporaryFolder trace_folder;
  const std::string trace_file = trace_folder.file("trace");
  std::vector<std::string> options = {"-o", trace_file};
  options.insert(options.end(), strace_options.begin(), strace_options.end());
  run_program_under_strace(options, c.program, c.arguments, folder.options());
  return printed_lines(read_file(trace_file));
}

// The place of the first call of that name in the trace whose line holds the mark, counted among
// the calls of that name as strace's when= counts them; 0 where there is none.
int place_among_its_kind(const std::vector<std::string>& trace, const std::string& call, const std::string& mark) {
  int place = 0;
  for (const std::string& line : trace) {
    if (line.rfind(call + "(", 0) != 0) continue;
    ++place;
    if (line.find(mark) != std::string::npos) return place;
  }
  return 0;
}

// How the run gets its temporary file: as the system allows (an unnamed file, O_TMPFILE, where
// the file system makes them), or named from the start, as where the file system refuses
// unnamed files.
struct TemporaryKind {
  const char* name;
  bool unnamed_refused;
};

void PrintTo(const TemporaryKind& c, std::ostream* out) { *out << c.name; }

const std::vector<TemporaryKind> TEMPORARY_KINDS = {{"AsTheSystemAllows", false}, {"NamedFromTheStart", true}};

// The options of strace that make the run's temporary file of that kind: an unnamed file refused
// as a file system without them refuses it (EOPNOTSUPP); none where the run asks for none.
std::vector<std::string> making_temporary(const TemporaryKind& kind, const ToolRun& c, bool output_exists) {
  if (!kind.unnamed_refused) return {};
  int place = place_among_its_kind(trace_of(c, output_exists, {"-e", "trace=openat"}), "openat", "O_TMPFILE");
  if (place == 0) return {};
  return {"-e", "inject=openat:error=EOPNOTSUPP:when=" + std::to_string(place)};
}

// A temporary name that another file took meanwhile is no failure: the run takes another. The
// name is taken when the file is created under it or, for an unnamed file, linked to it.
TEST(TemporaryName, AClashIsRetriedUnderAnotherName) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  for (const ToolRun& c : EVERY_RUN) {
    std::vector<std::string> trace = trace_of(c, false, {"-e", "trace=openat,linkat"});
    int linked = place_among_its_kind(trace, "linkat", ".tov");
    std::string clash = linked > 0 ? "inject=linkat:error=EEXIST:when=" + std::to_string(linked)
                                   : "inject=openat:error=EEXIST:when=" +
                                         std::to_string(place_among_its_kind(trace, "openat", "O_EXCL"));
    RunFolder folder(c);
    expect_console(run_traced(clash, c, folder.options()), completed(c, c.output), std::string(c.name) + ", " + clash);
    EXPECT_EQ(read_file(folder.file(c.output)), c.product) << c.name;
    EXPECT_EQ(folder.entries(), entries_after(c)) << c.name;
  }
}

class TemporaryFileMade : public ::testing::TestWithParam<TemporaryKind> {};

// Every file a run creates is a new one, never a file that stood under its name meanwhile
// (O_EXCL), or one with no name at all (O_TMPFILE).
TEST_P(TemporaryFileMade, IsNeverAFileThatWasThere) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  for (const ToolRun& c : EVERY_RUN) {
    std::vector<std::string> options = making_temporary(GetParam(), c, true);
    options.insert(options.end(), {"-e", "trace=open,openat,creat"});
    int made = 0;
    for (const std::string& line : trace_of(c, true, options)) {
      if (line.find("O_TMPFILE") != std::string::npos && line.find("INJECTED") == std::string::npos) ++made;
      if (line.find("O_CREAT") == std::string::npos) continue;
      ++made;
      EXPECT_NE(line.find("O_EXCL"), std::string::npos) << c.name << ": " << line;
    }
    EXPECT_GT(made, 0) << c.name << ": the trace shows no file made";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TemporaryFileMade, ::testing::ValuesIn(TEMPORARY_KINDS), CaseName());

const std::vector<Signal> NON_ENDING_SIGNALS = {
    {"SIGWINCH", SIGWINCH}, {"SIGCHLD", SIGCHLD}, {"SIGURG", SIGURG}, {"SIGCONT", SIGCONT}};

class NonEndingSignal : public ::testing::TestWithParam<std::pair<Signal, TemporaryKind>> {};

// A signal whose default action is not to end the program (a terminal resized, a child ended)
// changes nothing while the output is written, whatever the temporary file.
TEST_P(NonEndingSignal, DuringTheWriteChangesNothing) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  const auto& [signal, kind] = GetParam();
  for (const ToolRun& c : EVERY_RUN) {
    std::vector<std::string> options = making_temporary(kind, c, false);
    options.insert(options.end(), {"-e", signal_at_second_write(signal.number)});
    RunFolder folder(c);
    RunResult result = run_program_under_strace(options, c.program, c.arguments, folder.options());
    expect_console(result, completed(c, c.output), c.name);
    EXPECT_EQ(read_file(folder.file(c.output)), c.product) << c.name;
    EXPECT_EQ(folder.entries(), entries_after(c)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, NonEndingSignal, ::testing::ValuesIn(every_pair(NON_ENDING_SIGNALS, TEMPORARY_KINDS)), CaseName());

// ---- The end of an output ----

// A new file that cannot be made readable and writable by its owner (here made so by strace)
// is stored all the same, and the run says so before it names the file.
TEST(ModeUnchanged, IsReportedBeforeTheName) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  for (const ToolRun& c : {QUILMORE_NEW_FILE, FENNAWICK_NEW_FILE}) {
    RunFolder folder(c);
    mode_t umask_before = umask(0277);  // the new file is made readable by its owner alone
    RunResult result = run_traced("inject=fchmod:error=EPERM", c, folder.options());
    umask(umask_before);
    RunResult expected = completed(c, c.output);
    expected.out = crlf(c.report + "Error: Unable to change file mode(read and write).\n" + "output [out.bin]\n");
    expect_console(result, expected, c.name);
    EXPECT_EQ(read_file(folder.file(c.output)), c.product) << c.name;
    EXPECT_EQ(status_of(folder.file(c.output)).st_mode & 07777, 0400u) << c.name;
  }
}

// A replaced file keeps its user.* attributes and none of the superuser's trusted.* ones, which
// stay behind as every attribute beyond user.* and the access control list does.
TEST(ReplacedFile, KeepsItsUserAttributesAndNoOthers) {
  if (std::string why = why_no_access_lists(); !why.empty()) GTEST_SKIP() << why;
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may set trusted.* attributes";
  for (const ToolRun& c : EVERY_RUN) {
    FolderWithTheOutput folder(c);
    for (const char* name : {"user.origin", "trusted.origin"}) {
      if (std::string why = run_successfully({"setfattr", "-n", name, "-v", "set", folder.output()}); !why.empty()) {
        GTEST_SKIP() << why;
      }
    }
    expect_console(run_program(c.program, c.arguments, folder.options()), completed(c, c.output), c.name);
    EXPECT_EQ(read_file(folder.output()), c.product) << c.name;
    const std::string attributes = run_command({"getfattr", "--absolute-names", "-d", "-m", "-", folder.output()}).out;
    EXPECT_NE(attributes.find("user.origin"), std::string::npos) << c.name << "\n" << attributes;
    EXPECT_EQ(attributes.find("trusted."), std::string::npos) << c.name << "\n" << attributes;
  }
}

// ---- Symbolic links ----

// A chain of symbolic links to out.bin, each to the one before: l1 leads to out.bin, lN to
// l(N-1). Its last link's name.
std::string link_chain(const RunFolder& folder, int links) {
  std::string target = "out.bin";
  for (int link = 1; link <= links; ++link) {
    std::string name = "l" + std::to_string(link);
    std::filesystem::create_symlink(target, folder.file(name));
    target = name;
  }
  return target;
}

// An output named through symbolic links is reached as the system reaches a file: through 40
// links one after the other and no more, as opening it would be.
TEST(SymbolicLinks, FortyInARowAreFollowedAndNoMore) {
  if (testing_windows_build()) GTEST_SKIP() << "symbolic links are followed by the Windows build's system itself";
  for (const ToolRun& c : {QUILMORE_NEW_FILE, FENNAWICK_NEW_FILE}) {
    for (int links : {40, 41}) {
      const bool followed = links <= 40;
      const std::string context = std::string(c.name) + ", " + std::to_string(links) + " links";
      FolderWithTheOutput folder(c);
      const std::string name = link_chain(folder, links);
      int opened = open(folder.file(name).c_str(), O_RDONLY);
      EXPECT_EQ(opened >= 0, followed) << context << ": the system opens it so";
      if (opened >= 0) close(opened);
      std::vector<std::string> arguments = c.arguments;
      std::replace(arguments.begin(), arguments.end(), std::string("out.bin"), name);
      RunResult result = run_program(c.program, arguments, folder.options());
      expect_console(result, followed ? completed(c, name) : refused(c, name), context);
      EXPECT_EQ(read_file(folder.output()), followed ? c.product : PREVIOUS_FILE) << context;
      EXPECT_EQ(folder.entries().size(), 2u + static_cast<std::size_t>(links)) << context << ": no temporary file";
    }
  }
}

// ---- The copy route ----

// Where the owner of the file is not this user's to give a new file, the temporary copy holds
// the complete new contents before the file itself does: only its owner may read it, whatever
// the file's own permissions. Seen while the run waits to write its work banner.
TEST(CopyRoute, TheTemporaryCopyIsItsOwnersAlone) {
  if (std::string why = why_no_ordinary_user(); !why.empty()) GTEST_SKIP() << why;
  for (const ToolRun& c : {QUILMORE_NEW_FILE, FENNAWICK_NEW_FILE}) {
    WorkFolder work(c.input);
    const std::string& folder = work.path();
    write_file(work.file("out.bin"), PREVIOUS_FILE);
    ASSERT_EQ(chown(work.file("out.bin").c_str(), ROOT, USER), 0);
    ASSERT_EQ(chmod(work.file("out.bin").c_str(), 0664), 0);
    ASSERT_EQ(chown(folder.c_str(), USER, USER), 0);
    RunOptions options;
    options.directory = folder;
    options.ordinary_user = true;
    std::vector<struct stat> temporary;
    options.while_error_write_waits = [&](int program) {
      temporary = temporary_files_once_made(program, folder, {"prog.bin", "out.bin"});
      kill(program, SIGINT);
    };
    run_program(c.program, c.arguments, options);
    ASSERT_EQ(temporary.size(), 1u) << c.name;
    EXPECT_EQ(temporary[0].st_mode & 07777, 0600u) << c.name;
    EXPECT_EQ(read_file(work.file("out.bin")), PREVIOUS_FILE) << c.name;
  }
}

// The copy route flushes the file to the disk only where it is the input, the user's only
// copy: a flush that fails (made so by strace) fails those runs alone.
TEST(CopyRoute, OnlyTheInputIsFlushed) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  for (const ToolRun& c : EVERY_RUN) {
    FolderWithTheOutput folder(c);
    RunResult result = run_program_under_strace(
        {"-e", OWNER_NOT_OURS, "-e", "inject=fsync:error=EIO"}, c.program, c.arguments, folder.options());
    expect_console(result, replaces_input(c) ? failed_write(c, c.output) : completed(c, c.output), c.name);
    if (!replaces_input(c)) {
      EXPECT_EQ(read_file(folder.output()), c.product) << c.name;
    }
    EXPECT_EQ(folder.entries(), entries_after(c)) << c.name;
  }
}

// ---- A read-only folder holding a file bound into it ----

// A folder mounted read only (robd, below a temporary folder) holding a writable file bound over
// one of its files (robd/bound.bin, whose bytes are those of volume.bin beside robd), as a
// container whose root is read only holds its single-file volumes; and a file of its own
// (robd/other.bin). Both hold the run's input where it replaces its input, else PREVIOUS_FILE.
// The temporary folder holds prog.bin, the input of the other runs.
class ReadOnlyFolderWithABoundFile : public RunFolder {
 public:
  explicit ReadOnlyFolderWithABoundFile(const ToolRun& c)
      : RunFolder(c), before_(replaces_input(c) ? c.input : PREVIOUS_FILE) {
    if (testing_windows_build()) {
      why_not_ = "bind mounts are Linux's";
      return;
    }
    if (geteuid() != 0) {
      why_not_ = "only the superuser may mount";
      return;
    }
    std::filesystem::create_directory(file("ro"));
    std::filesystem::create_directory(file("robd"));
    write_file(file("ro/other.bin"), before_);
    write_file(file("ro/bound.bin"), "");
    write_file(file("volume.bin"), before_);
    if (!mount({"--bind", file("ro"), file("robd")}) || !mount({"-o", "remount,bind,ro", file("robd")}) ||
        !mount({"--bind", file("volume.bin"), file("robd/bound.bin")})) {
      return;
    }
  }
  ~ReadOnlyFolderWithABoundFile() {
    for (auto point = mount_points_.rbegin(); point != mount_points_.rend(); ++point) run_command({"umount", *point});
  }
  ReadOnlyFolderWithABoundFile(const ReadOnlyFolderWithABoundFile&) = delete;
  ReadOnlyFolderWithABoundFile& operator=(const ReadOnlyFolderWithABoundFile&) = delete;
  const std::string& why_not() const { return why_not_; }
  const std::string& before() const { return before_; }

 private:
  // Runs mount with the arguments: whether it did.
  bool mount(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"mount"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (std::string why = run_successfully(command); !why.empty()) {
      why_not_ = "mounting is refused here: " + why;
      return false;
    }
    if (arguments.front() == "--bind") mount_points_.push_back(arguments.back());
    return true;
  }
  std::string before_;
  std::string why_not_;
  std::vector<std::string> mount_points_;  // in the order they were mounted
};

// The run's arguments with its output, named as the input or beside it, called name.
std::vector<std::string> arguments_writing(const ToolRun& c, const std::string& name) {
  std::vector<std::string> arguments = replaces_input(c) ? arguments_naming(c, name) : c.arguments;
  std::replace(arguments.begin(), arguments.end(), std::string("out.bin"), name);
  return arguments;
}

// The bound file is written over, from memory, as no temporary file can be made beside it: what
// makes it longer first, then the rest. Any other file of the read-only folder is refused as a
// file whose folder is read only, and a new file as one that cannot be made.
TEST(ReadOnlyFolder, AFileBoundIntoItIsWrittenOverAndNoOtherFile) {
  for (const ToolRun& c : EVERY_RUN) {
    ReadOnlyFolderWithABoundFile folder(c);
    if (!folder.why_not().empty()) GTEST_SKIP() << folder.why_not();
    RunResult bound = run_program(c.program, arguments_writing(c, "robd/bound.bin"), folder.options());
    expect_console(bound, completed(c, "robd/bound.bin"), c.name);
    EXPECT_EQ(read_file(folder.file("volume.bin")), c.product) << c.name;

    RunResult other = run_program(c.program, arguments_writing(c, "robd/other.bin"), folder.options());
    expect_console(
        other, RunResult{"", crlf("folder is read only, file cannot be replaced[robd/other.bin]\n"), 255}, c.name);
    EXPECT_EQ(read_file(folder.file("robd/other.bin")), folder.before()) << c.name;

    if (!replaces_input(c)) {
      expect_console(run_program(c.program, arguments_writing(c, "robd/new.bin"), folder.options()),
          refused(c, "robd/new.bin"), c.name);
    }
    EXPECT_EQ(folder_entries(folder.file("robd")), (std::vector<std::string>{"bound.bin", "other.bin"})) << c.name;
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"prog.bin", "ro", "robd", "volume.bin"})) << c.name;
  }
}

// ---- A run killed outright ----

// Whether the system makes unnamed files (O_TMPFILE) in the folder.
bool makes_unnamed_files(const std::string& folder) {
  int made = open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
  if (made < 0) return false;
  close(made);
  return true;
}

// A run killed outright (SIGKILL: the OOM killer, timeout -s KILL, a CI job cancelled hard)
// leaves no temporary file where the system makes unnamed ones, whatever system call it is
// killed at, from the first that names its output to its end; the file it writes is whole, old
// or new. Only a kill between the naming of the complete new file and its rename into place, two
// calls made with every other signal held, leaves it under its temporary name.
TEST(KilledOutright, AtAnyCallLeavesNoTemporaryFile) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  if (!makes_unnamed_files(TemporaryFolder().path())) {
    GTEST_SKIP() << "the file system of the temporary folders makes no unnamed files (O_TMPFILE)";
  }
  for (const ToolRun& c : EVERY_RUN) {
    std::vector<std::string> trace = trace_of(c, true);
    auto first = std::find_if(trace.begin(), trace.end(), [&](const std::string& line) {
      return line.rfind("execve(", 0) != 0 && line.find("\"" + c.output + "\"") != std::string::npos;
    });
    ASSERT_NE(first, trace.end()) << c.name;
    std::map<std::string, int> places;
    bool named = false;  // the complete new file stands under its temporary name
    for (auto line = trace.begin(); line != trace.end(); ++line) {
      std::size_t parenthesis = line->find('(');
      if (parenthesis == std::string::npos || line->rfind("+++", 0) == 0 || line->rfind("---", 0) == 0) continue;
      const std::string call = line->substr(0, parenthesis);
      const int place = ++places[call];
      if (line < first) continue;
      const std::string context = std::string(c.name) + ", killed at " + *line;
      FolderWithTheOutput folder(c);
      RunResult result =
          run_traced("inject=" + call + ":signal=SIGKILL:when=" + std::to_string(place), c, folder.options());
      EXPECT_EQ(result.signal, SIGKILL) << context;
      const std::string output = read_file(folder.output());
      EXPECT_TRUE(output == c.product || output == (replaces_input(c) ? c.input : PREVIOUS_FILE)) << context;
      std::vector<std::string> entries = folder.entries();
      for (const std::string& entry : entries) {
        if (entry.rfind(".tov", 0) != 0) continue;
        EXPECT_TRUE(named) << context << ": " << entry << " left";
        if (named) {
          EXPECT_EQ(read_file(folder.file(entry)), c.product) << context;
        }
      }
      if (line->rfind("linkat(", 0) == 0 && line->find(".tov") != std::string::npos) named = true;
      if (line->rfind("rename", 0) == 0) named = false;
    }
  }
}

}  // namespace
