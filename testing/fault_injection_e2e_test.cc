// The tools under hostile conditions. Failing disks, for all three tools: a file-size limit
// makes every write fail part way, at each size from nothing to one byte short of the whole
// output. Failing system calls and signals at known points (strace), closed standard handles,
// write-protected files and read-only folders, names at the system's length limit. Whatever
// happens, no run may report success after losing data, and an output that was to replace the
// input must leave the input as it was, with no temporary file behind.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "expected_texts.h"
#include "testing_support.h"

namespace {

std::string program_bytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * 37 % 256);
  return bytes;
}

// 256 data bytes at 0100H-01FFH in 16-byte records.
std::string hex_text() {
  std::string text;
  for (unsigned address = 0x100; address < 0x200; address += 16) {
    char record[64];
    unsigned sum = 16 + (address >> 8) + (address & 0xFF);
    int at = std::snprintf(record, sizeof record, ":10%04X00", address);
    for (unsigned i = 0; i < 16; ++i) {
      at += std::snprintf(record + at, sizeof record - at, "%02X", (address + i) & 0xFF);
      sum += (address + i) & 0xFF;
    }
    std::snprintf(record + at, sizeof record - at, "%02X\r\n", (0x100 - sum % 256) % 256);
    text += record;
  }
  return text + ":00000001FF\r\n";
}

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
    entries_ = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) entries_ += entry.exists();
    return result;
  }
  bool replaces_input_ = false;
  std::string input_after_;
  int entries_ = 0;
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
      EXPECT_EQ(entries_, 1) << "limit " << limit << ": no temporary file may be left";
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
      EXPECT_EQ(entries_, 1) << "limit " << limit << ": no temporary file may be left";
    }
  }
}

const std::string PROGRAM = program_bytes(300);
const std::string SOURCE = "\tIF BASIC\n\tcall 00A2h\n\tENDIF\n\tret\n";

INSTANTIATE_TEST_SUITE_P(Tools, LimitedDisk,
    ::testing::Values(WriteCase{"QuilmoreNewFile", "quilmorea", {"prog.hex"}, "prog.hex", hex_text(), "prog.bin", 8},
        WriteCase{"QuilmoreOverItsInput", "quilmorea", {"prog.bin"}, "prog.bin", hex_text(), "prog.bin", 8},
        WriteCase{"FennawickNewFile", "fennawicka", {"prog.com"}, "prog.com", PROGRAM, "prog.bin", 8},
        WriteCase{"FennawickOverItsInput", "fennawicka", {"-j8104", "prog.bin"}, "prog.bin", PROGRAM, "prog.bin", 8},
        WriteCase{"SornStandardOutput", "sorn", {"a.asm", "-cpm"}, "a.asm", SOURCE, "", 255}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// ---- Runs that write a file, named as their input (prog.bin) or beside it (out.bin) ----

const std::string QUILMORE_BANNER = work_banner("quilmore");
const std::string FENNAWICK_BANNER = work_banner("fennawick");

std::string image_of_hex_text() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// PROGRAM behind its BLOAD header, a JP 8104H over its first three bytes.
std::string bload_of_program() {
  return std::string("\xFE\x00\x81\x2C\x01\x00\x81\xC3\x04\x81", 10) + PROGRAM.substr(3);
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

std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder holding prog.bin, the input of the run.
class RunFolder {
 public:
  explicit RunFolder(const ToolRun& c, const std::string& input_name = "prog.bin") {
    write_file(folder_.file(input_name), c.input);
  }
  std::string path() const { return folder_.path(); }
  std::string file(const std::string& name) const { return folder_.file(name); }
  std::vector<std::string> entries() const { return entries_of(folder_.path()); }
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
  bool fails_a_new_file;    // a plain output meets the call too
  bool leaves_the_product;  // a replacement stands complete under the input's name, not yet durable
};

void PrintTo(const InjectedFault& c, std::ostream* out) { *out << c.name; }

class FailingSystemCall : public ::testing::TestWithParam<std::tuple<ToolRun, InjectedFault>> {};

// The replacement is flushed to the disk, closed and renamed over the input, then its folder
// is flushed; a failure at any of these steps is a failed write.
TEST_P(FailingSystemCall, IsAFailedWriteAndLeavesNoTemporaryFile) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  const auto& [c, fault] = GetParam();
  RunFolder folder(c);
  RunResult result = run_traced(fault.expression(c), c, folder.options());
  bool fails = replaces_input(c) || fault.fails_a_new_file;
  expect_console(result, fails ? failed_write(c, c.output) : completed(c, c.output), "");
  if (replaces_input(c)) {
    EXPECT_EQ(read_file(folder.file("prog.bin")), fault.leaves_the_product ? c.product : c.input);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"prog.bin"});
  } else {
    EXPECT_EQ(read_file(folder.file("out.bin")), c.product) << "every byte was written";
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, FailingSystemCall,
    ::testing::Combine(::testing::Values(QUILMORE_IN_PLACE, QUILMORE_NEW_FILE, FENNAWICK_IN_PLACE, FENNAWICK_NEW_FILE),
        ::testing::Values(
            InjectedFault{"FlushOfTheFile",
                [](const ToolRun&) -> std::string { return "inject=fsync:error=EIO:when=1"; }, false, false},
            InjectedFault{"Close",
                [](const ToolRun& c) {
                  return "inject=close:error=EIO:when=" + std::to_string(number_of_the_output_close(c));
                },
                true, false},
            InjectedFault{"Rename",
                [](const ToolRun&) -> std::string { return "inject=rename,renameat,renameat2:error=EIO"; }, false,
                false},
            InjectedFault{"FlushOfTheFolder",
                [](const ToolRun&) -> std::string { return "inject=fsync:error=EIO:when=2"; }, false, true})),
    [](const ::testing::TestParamInfo<std::tuple<ToolRun, InjectedFault>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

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

class SignalDuringReplacement : public ::testing::TestWithParam<std::tuple<ToolRun, Signal>> {};

TEST_P(SignalDuringReplacement, EndsTheRunAsTheSignalWouldAndLeavesTheInput) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  const auto& [c, signal] = GetParam();
  RunFolder folder(c);
  RunResult result = run_traced(signal_at_second_write(signal.number), c, folder.options());
  EXPECT_EQ(result.signal, signal.number) << result.out << result.err;
  EXPECT_EQ(read_file(folder.file("prog.bin")), c.input);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"prog.bin"}) << "no temporary file may be left";
}

INSTANTIATE_TEST_SUITE_P(Tools, SignalDuringReplacement,
    ::testing::Combine(::testing::Values(QUILMORE_IN_PLACE, FENNAWICK_IN_PLACE),
        ::testing::Values(Signal{"SIGHUP", SIGHUP}, Signal{"SIGINT", SIGINT}, Signal{"SIGTERM", SIGTERM},
            Signal{"SIGUSR1", SIGUSR1}, Signal{"SIGALRM", SIGALRM})),
    [](const ::testing::TestParamInfo<std::tuple<ToolRun, Signal>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A signal its parent told the program to ignore is not the program's to act on.
TEST(SignalDuringReplacement, IgnoredSinceTheStartItChangesNothing) {
  if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  for (const ToolRun& c : {QUILMORE_IN_PLACE, FENNAWICK_IN_PLACE}) {
    RunFolder folder(c);
    RunOptions options = folder.options();
    options.ignored_signals = {SIGTERM};
    RunResult result = run_traced(signal_at_second_write(SIGTERM), c, options);
    expect_console(result, completed(c, "prog.bin"), c.name);
    EXPECT_EQ(read_file(folder.file("prog.bin")), c.product) << c.name;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"prog.bin"}) << c.name;
  }
}

// ---- Closed standard handles ----

class ClosedStandardHandles : public ::testing::TestWithParam<std::tuple<ToolRun, std::vector<int>>> {};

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

INSTANTIATE_TEST_SUITE_P(Tools, ClosedStandardHandles,
    ::testing::Combine(::testing::Values(QUILMORE_NEW_FILE, QUILMORE_IN_PLACE, FENNAWICK_NEW_FILE, FENNAWICK_IN_PLACE),
        ::testing::Values(std::vector<int>{0}, std::vector<int>{1}, std::vector<int>{2}, std::vector<int>{0, 1, 2})),
    [](const ::testing::TestParamInfo<std::tuple<ToolRun, std::vector<int>>>& info) {
      std::string name = std::get<0>(info.param).name;
      for (int handle : std::get<1>(info.param)) name += "_" + std::to_string(handle);
      return name;
    });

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

// ---- Names at the system's limit ----

TEST(LongNames, AnInputWithTheLongestNameIsReplacedInPlace) {
  if (testing_windows_build()) {
    GTEST_SKIP() << "wine's GetFinalPathNameByHandleW takes paths of at most 260 characters, so wine cannot "
                    "replace any file whose path is longer";
  }
  const std::string name = std::string(251, 'n') + ".bin";  // 255 characters, the most a name may have
  for (const ToolRun& c : {QUILMORE_IN_PLACE, FENNAWICK_IN_PLACE}) {
    RunFolder folder(c, name);
    RunResult result = run_program(c.program, arguments_naming(c, name), folder.options());
    expect_console(result, completed(c, name), c.name);
    EXPECT_EQ(read_file(folder.file(name)), c.product) << c.name;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{name}) << c.name;
  }
}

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

const std::string ROMANIZED_FOLDER_READ_ONLY = "folder is read only, file cannot be replaced[prog.bin]\n";
const std::string JAPANESE_FOLDER_READ_ONLY =
    sjis("フォルダが読み込み専用のため、ファイルを置き換えられません。[prog.bin]\n");

const Build BUILDS[] = {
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

class ProtectedInput : public ::testing::TestWithParam<std::tuple<Protection, Build>> {};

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
  EXPECT_EQ(entries_of(folder), std::vector<std::string>{"prog.bin"});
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

INSTANTIATE_TEST_SUITE_P(OwnersAndModes, ProtectedInput,
    ::testing::Combine(::testing::Values(Protection{"OwnReadOnlyFile", true, USER, USER, 0444, 0755, REFUSED},
                           Protection{"AnotherUsersFile", true, ROOT, ROOT, 0644, 0755, REFUSED},
                           // The owner cannot be given to a new file: the file is written in place.
                           Protection{"AnotherUsersGroupWritableFile", true, ROOT, USER, 0664, 0755, WRITTEN},
                           Protection{"OwnFileInAReadOnlyFolder", true, USER, USER, 0644, 0555, REFUSED_FOR_THE_FOLDER},
                           Protection{"AnotherUsersFileForTheSuperuser", false, USER, USER, 0640, 0755, WRITTEN},
                           Protection{"ReadOnlyFileForTheSuperuser", false, USER, USER, 0444, 0755, WRITTEN},
                           Protection{"SetGroupFileForTheSuperuser", false, USER, USER, 02750, 0755, WRITTEN}),
        ::testing::ValuesIn(BUILDS)),
    [](const ::testing::TestParamInfo<std::tuple<Protection, Build>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).program;
    });

}  // namespace
