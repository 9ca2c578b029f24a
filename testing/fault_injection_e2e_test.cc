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
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "expected_texts.h"
#include "testing_support.h"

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
      EXPECT_EQ(entries_, 1u) << "limit " << limit << ": no temporary file may be left";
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
// output), counting every close() of the process: the run-time linker of a dynamically linked
// build closes files of its own before the program starts. Found by tracing a run.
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
    } else if (output_handle.empty() && line.find("O_CREAT") != std::string::npos && result != std::string::npos) {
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

// Whether a temporary file appears in the folder within half a minute (wine may take seconds
// to start a program).
bool temporary_file_appears(const RunFolder& folder) {
  for (int waited = 0; waited < 600; ++waited) {
    for (const std::string& name : folder.entries()) {
      if (name.rfind(".tov", 0) == 0) return true;
    }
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
      temporary_seen = temporary_file_appears(folder);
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
    std::filesystem::copy_file(program_path(c.program), root.file(c.program));
    chmod(root.file(c.program).c_str(), 0755);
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

// ---- Access control lists and extended attributes ----

// Why ACLs and extended attributes cannot be tested here, or empty when they can.
std::string why_no_access_lists() {
  if (testing_windows_build()) return "POSIX access control lists and extended attributes are not Windows'";
  if (!command_exists("setfacl") || !command_exists("getfacl")) {
    return "setfacl and getfacl are missing: install the Debian package acl";
  }
  if (!command_exists("setfattr") || !command_exists("getfattr")) {
    return "setfattr and getfattr are missing: install the Debian package attr";
  }
  return "";
}

// Runs a command that must succeed: empty, or why it failed (a file system without ACLs or
// extended attributes, for one).
std::string run_successfully(const std::vector<std::string>& words) {
  RunResult result = run_command(words);
  if (result.status == 0) return "";
  std::string command;
  for (const std::string& word : words) command += word + " ";
  return command + "fails here: " + result.err;
}

// What getfacl (numeric) and getfattr (the user.* attributes) show of a file.
std::string access_list_and_attributes(const std::string& path) {
  return run_command({"getfacl", "-n", path}).out + run_command({"getfattr", "-d", path}).out;
}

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
  TemporaryFolder base;
  chmod(base.path().c_str(), 0755);  // ORDINARY_USER passes through
  const std::string folder = base.file("work");
  const std::string input = folder + "/prog.bin";
  std::filesystem::create_directory(folder);
  write_file(input, run.input);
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

// A build's cases are named by its program, the others' as testing_support.h names them.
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

struct stat status_of(const std::string& path) {
  struct stat status = {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status;
}

class ProtectedInput : public ::testing::TestWithParam<std::pair<Protection, Build>> {};

// Replacing the input through a new file must not do what opening it for writing could not;
// a replaced file keeps its owner, group and permission bits, and is then made readable and
// writable by its owner.
TEST_P(ProtectedInput, IsReplacedOnlyAsOpeningItForWritingWould) {
  const auto& [c, build] = GetParam();
  if (std::string why = c.ordinary_user ? why_no_ordinary_user() : why_no_other_owner(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  TemporaryFolder base;
  chmod(base.path().c_str(), 0755);  // ORDINARY_USER passes through
  const std::string folder = base.file("work");
  const std::string input = folder + "/prog.bin";
  std::filesystem::create_directory(folder);
  write_file(input, build.run->input);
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
    {"AnotherUsersFileForTheSuperuser", false, USER, USER, 0640, 0755, WRITTEN},
    {"ReadOnlyFileForTheSuperuser", false, USER, USER, 0444, 0755, WRITTEN},
    {"SetGroupFileForTheSuperuser", false, USER, USER, 02750, 0755, WRITTEN},
};

INSTANTIATE_TEST_SUITE_P(
    OwnersAndModes, ProtectedInput, ::testing::ValuesIn(every_pair(PROTECTIONS, BUILDS)), CaseName());

// ---- Append-only and immutable files and folders ----

// Sets an attribute flag of a file or folder with chattr (+a append-only, +i immutable) while it
// lives; the flag keeps even the superuser from replacing the file or removing the folder.
class AttributeFlag {
 public:
  AttributeFlag(const std::string& path, const std::string& flag) : path_(path), flag_(flag) {
    RunResult result = run_command({"chattr", "+" + flag, path});
    if (result.status != 0) why_not_ = "chattr +" + flag + " is refused here: " + result.err;
  }
  ~AttributeFlag() {
    if (why_not_.empty()) run_command({"chattr", "-" + flag_, path_});
  }
  AttributeFlag(const AttributeFlag&) = delete;
  AttributeFlag& operator=(const AttributeFlag&) = delete;
  const std::string& why_not() const { return why_not_; }

 private:
  std::string path_, flag_, why_not_;
};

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
  if (testing_windows_build()) GTEST_SKIP() << "append-only and immutable flags are Linux's";
  if (!command_exists("chattr")) GTEST_SKIP() << "chattr is missing: install the Debian package e2fsprogs";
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

}  // namespace
