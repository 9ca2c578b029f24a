// Runs the built fennawick and fennawicka and compares standard output, standard error, the
// exit status and every file in the working folder, byte for byte. Expected texts are written
// in UTF-8 with plain line feeds; crlf(sjis(...)) gives the bytes the programs must write.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "case_names.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"
#include "stream_cases.h"
#include "text_bytes.h"
#include "tool_files.h"
#include "windows_build.h"

namespace {

using std::string_literals::operator""s;
using Files = FolderContents;

const std::string BANNER = work_banner("fennawick");

// The whole help screen of a build in a language, bell included.
std::string help(const std::string& program, bool romanized) { return help_screen_text(program, romanized); }

const std::string PROGRAM = "\x11\x22\x33\x44\x55\x66"s;  // six bytes of a program

std::string report(const std::string& values, const std::string& output) {
  return "ORG=" + values + "\noutput [" + output + "]\n";
}

struct RunCase {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  Files before;  // the working folder before the run
  int status;    // as Linux shows it
  std::string out;
  std::string err;
  Files after;  // every entry of the working folder after the run
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class Runs : public ::testing::TestWithParam<RunCase> {};

TEST_P(Runs, ExactBytes) {
  const RunCase& c = GetParam();
  TemporaryFolder folder;
  make_folder_contents(folder.path(), c.before);
  RunOptions options;
  options.directory = folder.path();
  RunResult result = run_program(c.program, c.arguments, options);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, crlf(sjis(c.out)));
  EXPECT_EQ(result.err, crlf(sjis(c.err)));
  EXPECT_EQ(folder_contents(folder.path()), c.after);
}

const Files SOURCE = {{"prog.com", PROGRAM}};

Files source_and(const std::string& name, const std::string& bytes) {
  Files files = SOURCE;
  files[name] = bytes;
  return files;
}

const std::string HEADER = "\xFE\x00\x81\x06\x00\x00\x81"s;  // defaults for the six-byte program

const RunCase COMMAND_LINE_RUNS[] = {
    {"NoArgumentJapanese", "fennawick", {}, {}, 1, help("fennawick", false), "", {}},
    {"NoArgumentRomanized", "fennawicka", {}, {}, 1, help("fennawicka", true), "", {}},
    {"NoFileNameInTheBuildLanguage", "fennawick", {"-A"}, {}, 255, help("fennawick", false),
        "ファイル名を入力してください。\n\n", {}},
    {"NoFileNameSecondBuild", "fennawicka", {"-N", "-o8A00"}, {}, 255, help("fennawicka", true),
        "please input filename\n\n", {}},
    {"ThirdFileName", "fennawick", {"-A", "prog.com", "b.bin", "c.bin"}, SOURCE, 255, help("fennawick", false), "",
        SOURCE},
    {"DuplicateJapanese", "fennawick", {"-o8100", "-o8200", "prog.com"}, SOURCE, 255, help("fennawick", false),
        "エラー: -o オプションが重複。\n", SOURCE},
    {"DuplicateRomanized", "fennawicka", {"-k", "x", "-kROM", "prog.com"}, SOURCE, 255, help("fennawicka", true),
        "Error: duplicate '-k' option\n", SOURCE},
    {"InvalidAfterA", "fennawick", {"-A", "-x", "prog.com"}, SOURCE, 255, help("fennawick", true),
        "Error: Invalid option '-x'\n", SOURCE},
    {"InvalidBeforeA", "fennawick", {"-x", "-A", "prog.com"}, SOURCE, 255, help("fennawick", false),
        "エラー: 存在しないオプションです。'-x'\n", SOURCE},
    {"InvalidAfterN", "fennawicka", {"-N", "-x", "prog.com"}, SOURCE, 255, help("fennawicka", false),
        "エラー: 存在しないオプションです。'-x'\n", SOURCE},
    {"LoneMinus", "fennawicka", {"-", "prog.com"}, SOURCE, 255, help("fennawicka", true),
        "Error: Invalid option '-\0'\n"s, SOURCE},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, Runs, ::testing::ValuesIn(COMMAND_LINE_RUNS), CaseName());

// A run that writes the BLOAD file of prog.com: the report of its values (the lines after
// "ORG=") and its output's name, the work banner, and the output with the bytes beside prog.com.
RunCase written(const char* name, const char* program, const std::vector<std::string>& arguments,
    const std::string& values, const std::string& output, const std::string& bytes) {
  return RunCase{name, program, arguments, SOURCE, 0, report(values, output), BANNER, source_and(output, bytes)};
}

const std::string DEFAULT_VALUES = "8100H , Load byte size=6H  ,Run address=8100H ";

const RunCase BUILD_RUNS[] = {
    written("Defaults", "fennawick", {"prog.com"}, DEFAULT_VALUES, "prog.bin", HEADER + PROGRAM),
    written("DefaultsSecondBuild", "fennawicka", {"prog.com"}, DEFAULT_VALUES, "prog.bin", HEADER + PROGRAM),
    written("Extension", "fennawick", {"-kROM", "prog.com"}, DEFAULT_VALUES, "prog.ROM", HEADER + PROGRAM),
    written("ExtensionOnTheGivenName", "fennawicka", {"-kROM", "prog.com", "out.bin"}, DEFAULT_VALUES, "out.ROM",
        HEADER + PROGRAM),
    written("GivenName", "fennawick", {"prog.com", "out.x"}, DEFAULT_VALUES, "out.x", HEADER + PROGRAM),
    written("EmptyGivenName", "fennawick", {"prog.com", ""}, DEFAULT_VALUES, "prog.bin", HEADER + PROGRAM),
    written("EmptyExtensionKeepsTheGivenName", "fennawick", {"prog.com", "out.x", "-k"}, DEFAULT_VALUES, "out.x",
        HEADER + PROGRAM),
    written("DetachedValue", "fennawick", {"-o", "8A00", "prog.com", "out.bin"},
        "8a00H , Load byte size=6H  ,Run address=8100H ", "out.bin", "\xFE\x00\x8A\x06\x00\x00\x81"s + PROGRAM),
    written("ValueLetterLastReadsZero", "fennawick", {"prog.com", "-o"}, "0H , Load byte size=6H  ,Run address=8100H ",
        "prog.bin", "\xFE\x00\x00\x06\x00\x00\x81"s + PROGRAM),
    written("LargestValues", "fennawick", {"-oFFFE", "-rFFFE", "-sFFFE", "-jFFFE", "prog.com"},
        "fffeH , Load byte size=fffeH  ,Run address=fffeH \nwrite jump(JP) fffeH code 3bytes in ORG to ORG+2",
        "prog.bin", "\xFE\xFE\xFF\xFE\xFF\xFE\xFF\xC3\xFE\xFF\x44\x55\x66"s),
    written("Zeros", "fennawicka", {"-o0", "-r0", "-s0", "-j0", "prog.com"},
        "0H , Load byte size=0H  ,Run address=0H \nwrite jump(JP) 0H code 3bytes in ORG to ORG+2", "prog.bin",
        "\xFE\x00\x00\x00\x00\x00\x00\xC3\x00\x00\x44\x55\x66"s),
    written("BdsCJumpChainedWithAValue", "fennawick", {"-bo8A00", "-r9000", "prog.com"},
        "8a00H , Load byte size=6H  ,Run address=9000H \n"
        "write jump initial address[87f6H] for BDS C+MSX-BASIC fixed C.CCC",
        "prog.bin", "\xFE\x00\x8A\x06\x00\x00\x90\xC3\xF6\x87\x00\x55\x66"s),
    written("JumpWinsOverBdsC", "fennawicka", {"-Ab", "-j9000", "prog.com"},
        DEFAULT_VALUES + "\nwrite jump(JP) 9000H code 3bytes in ORG to ORG+2", "prog.bin",
        HEADER + "\xC3\x00\x90\x44\x55\x66"s),
    {"TheInputRewrittenInPlace", "fennawick", {"-j9000", "prog.bin"}, {{"prog.bin", PROGRAM}}, 0,
        report(DEFAULT_VALUES + "\nwrite jump(JP) 9000H code 3bytes in ORG to ORG+2", "prog.bin"), BANNER,
        {{"prog.bin", HEADER + "\xC3\x00\x90\x44\x55\x66"s}}},
};

INSTANTIATE_TEST_SUITE_P(Builds, Runs, ::testing::ValuesIn(BUILD_RUNS), CaseName());

// Inputs of the sizes that matter, with the BDS C jump, which is longer than the shortest.
RunCase sized(const char* name, std::size_t length) {
  std::string program(length, '\x5A');
  std::string payload = program;
  payload.replace(0, std::min<std::size_t>(4, length), "\xC3\xF6\x87\x00"s.substr(0, length));
  char size[16];
  std::snprintf(size, sizeof size, "%zx", length);
  std::string header = bload_header(0x8100, static_cast<std::uint16_t>(length), 0x8100);
  return RunCase{name, "fennawicka", {"-b", "in.com"}, {{"in.com", program}}, 0,
      "ORG=8100H , Load byte size="s + size +
          "H  ,Run address=8100H \n"
          "write jump initial address[87f6H] for BDS C+MSX-BASIC fixed C.CCC\noutput [in.bin]\n",
      BANNER, {{"in.com", program}, {"in.bin", header + payload}}};
}

const RunCase SIZE_RUNS[] = {
    sized("Empty", 0),
    sized("OneByte", 1),
    sized("ThreeBytes", 3),
    sized("FourBytes", 4),
    sized("FiveBytes", 5),
    sized("Largest", 31000),
};

INSTANTIATE_TEST_SUITE_P(Sizes, Runs, ::testing::ValuesIn(SIZE_RUNS), CaseName());

const Files OVERSIZED = {{"big.com", std::string(31001, '\x5A')}, {"keep.bin", "keep"}};

const RunCase FILE_RUNS[] = {
    {"TooLargeJapanese", "fennawick", {"big.com", "keep.bin"}, OVERSIZED, 255, "",
        "エラー: ファイルサイズが大きすぎる。[big.com]\n", OVERSIZED},
    {"TooLargeRomanized", "fennawicka", {"big.com"}, OVERSIZED, 255, "", "Error: file size too big.[big.com]\n",
        OVERSIZED},
    {"MissingInput", "fennawick", {"none.com"}, {}, 255, "", "エラー: ファイルが開けません。[none.com]\n", {}},
    {"EmptyInputName", "fennawicka", {""}, {}, 255, "", "Error: file cannot open[]\n", {}},
    {"FolderAsInput", "fennawicka", {"dir.com"}, {{"dir.com/", ""}}, 255, "", "Error: file cannot open[dir.com]\n",
        {{"dir.com/", ""}}},
    {"OutputInAMissingFolderJapanese", "fennawick", {"prog.com", "missing/out.bin"}, SOURCE, 255, "",
        "エラー:ファイルが開けません。[missing/out.bin]\n", SOURCE},
    {"OutputInAMissingFolderRomanized", "fennawicka", {"prog.com", "missing/out.bin"}, SOURCE, 255, "",
        "ERROR: file cannot open[missing/out.bin]\n", SOURCE},
};

INSTANTIATE_TEST_SUITE_P(Files, Runs, ::testing::ValuesIn(FILE_RUNS), CaseName());

// A value refused: its message, a line feed and a bell on standard error, nothing else.
struct ValueRefusal {
  const char* name;
  std::vector<std::string> arguments;
  std::string romanized;
  std::string japanese;
};

void PrintTo(const ValueRefusal& c, std::ostream* out) { *out << c.name; }

class RefusedValues : public ::testing::TestWithParam<std::pair<ValueRefusal, std::string>> {};

TEST_P(RefusedValues, WithTheMessageAndTheBellOnly) {
  const auto& [c, program] = GetParam();
  TemporaryFolder folder;
  make_folder_contents(folder.path(), SOURCE);
  RunOptions options;
  options.directory = folder.path();
  RunResult result = run_program(program, c.arguments, options);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, crlf(sjis(program == "fennawicka" ? c.romanized : c.japanese)) + "\r\n\a");
  EXPECT_EQ(folder_contents(folder.path()), SOURCE);
}

const std::string LONG_EXTENSION(100, 'e');
const std::string LONG_NAME = std::string(996, 'n') + ".x";  // 996 characters and ".bin" make 1000

const std::vector<ValueRefusal> REFUSALS = {
    {"OrgLimit", {"-oFFFF", "prog.com"}, "-o wrong. org adress > 0xFFFF.", "-o のORG指定値が0xFFFFより大きい。"},
    {"TrailingBIsADigit", {"-o8A00b", "prog.com"}, "-o wrong. org adress > 0xFFFF.",
        "-o のORG指定値が0xFFFFより大きい。"},
    {"OrgNegative", {"-oFFFFFFFF", "prog.com"}, "-o wrong. org adress < 0.", "-o のORG指定値が0より小さい。"},
    {"RunNegative", {"-rFFFFFFFF", "prog.com"}, "-r wrong. run adress < 0.", "-r の実行番地指定値が0より小さい。"},
    {"RunLimit", {"-rFFFF", "prog.com"}, "-r wrong. run adress > 0xFFFF.", "-r の実行番地指定値が0xFFFFより大きい。"},
    {"SizeNegative", {"-s80000000", "prog.com"}, "-s wrong. load size < 0.",
        "-s の読み込みサイズ指定値が0より小さい。"},
    {"SizeLimit", {"-s10000", "prog.com"}, "-s wrong. load size > 0xFFFF.",
        "-s の読み込みサイズ指定値が0xFFFFより大きい。"},
    {"JumpNegative", {"-jFFFFFFFF", "prog.com"}, "-j wrong. jump adress < 0.",
        "-j のジャンプ先番地指定値が0より小さい。"},
    {"JumpLimit", {"-jFFFF", "prog.com"}, "-j wrong. jump adress > 0xFFFF.",
        "-j のジャンプ先番地指定値が0xFFFFより大きい。"},
    {"JumpNotCutTo16Bits", {"-j12345", "prog.com"}, "-j wrong. jump adress > 0xFFFF.",
        "-j のジャンプ先番地指定値が0xFFFFより大きい。"},
    {"OrgBeforeRun", {"-rFFFFFFFF", "-oFFFF", "prog.com"}, "-o wrong. org adress > 0xFFFF.",
        "-o のORG指定値が0xFFFFより大きい。"},
    {"RunBeforeSize", {"-sFFFF", "-rFFFF", "prog.com"}, "-r wrong. run adress > 0xFFFF.",
        "-r の実行番地指定値が0xFFFFより大きい。"},
    {"SizeBeforeJump", {"-jFFFF", "-sFFFFFFFF", "prog.com"}, "-s wrong. load size < 0.",
        "-s の読み込みサイズ指定値が0より小さい。"},
    {"ExtensionTooLong", {"-k" + LONG_EXTENSION, "prog.com"}, "-k wrong. extension longer than 99 characters.",
        "-k の拡張子が99文字より長い。"},
    {"JumpBeforeExtension", {"-k" + LONG_EXTENSION, "-jFFFF", "prog.com"}, "-j wrong. jump adress > 0xFFFF.",
        "-j のジャンプ先番地指定値が0xFFFFより大きい。"},
    {"DerivedNameTooLong", {LONG_NAME}, "output file name longer than 999 characters.",
        "出力ファイル名が999文字より長い。"},
    {"GivenNameWithExtensionTooLong", {"-kROM", "prog.com", LONG_NAME}, "output file name longer than 999 characters.",
        "出力ファイル名が999文字より長い。"}};

const std::vector<std::string> BUILDS = {"fennawick", "fennawicka"};

INSTANTIATE_TEST_SUITE_P(Checks, RefusedValues, ::testing::ValuesIn(every_pair(REFUSALS, BUILDS)), CaseName());

RunResult run_in(const TemporaryFolder& folder, const char* program, const std::vector<std::string>& arguments,
    RunOptions options = RunOptions()) {
  options.directory = folder.path();
  return run_program(program, arguments, options);
}

TEST(WriteFailures, AFullDeviceIsStatusEight) {
  TemporaryFolder folder;
  make_folder_contents(folder.path(), SOURCE);
  RunResult result = run_in(folder, "fennawick", {"prog.com", "/dev/full"});
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(result.out, crlf("ORG=8100H , Load byte size=6H  ,Run address=8100H \n"));
  EXPECT_EQ(result.err, crlf(sjis(BANNER + "エラー: bloadヘッダの書き込み失敗。[/dev/full] \n")));
}

const std::string HUNDRED_BYTES(100, '\x5A');

// With files limited to 10 bytes the header goes through and the program data does not.
// A file that stood under the output's name before the run is left as it was.
TEST(WriteFailures, ACutProgramIsStatusEightAndLeavesTheFileThatWasThere) {
  TemporaryFolder folder;
  make_folder_contents(folder.path(), {{"prog.com", HUNDRED_BYTES}, {"out.bin", "previous"}});
  RunOptions options;
  options.file_size_limit = 10;
  RunResult result = run_in(folder, "fennawicka", {"prog.com", "out.bin"}, options);
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(result.out, crlf("ORG=8100H , Load byte size=64H  ,Run address=8100H \n"));
  EXPECT_EQ(result.err, crlf(BANNER + "Error: can't write program data[out.bin] \n"));
  EXPECT_EQ(folder_contents(folder.path()), (Files{{"prog.com", HUNDRED_BYTES}, {"out.bin", "previous"}}));
}

TEST(WriteFailures, TheInputSurvivesAFailedRewriteOfItself) {
  TemporaryFolder folder;
  make_folder_contents(folder.path(), {{"prog.bin", HUNDRED_BYTES}});
  RunOptions options;
  options.file_size_limit = 10;
  RunResult result = run_in(folder, "fennawick", {"prog.bin"}, options);
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(result.err, crlf(sjis(BANNER + "エラー: プログラムデータの書き込み失敗。[prog.bin] \n")));
  EXPECT_EQ(folder_contents(folder.path()), (Files{{"prog.bin", HUNDRED_BYTES}})) << "no temporary file is left either";
}

// Another name of the same file counts as the input itself: a failed write through it leaves
// the input as it was, and no temporary file behind. The caller has made the other name.
void expect_input_survives_failed_rewrite_through(
    const TemporaryFolder& folder, const std::string& output, const Files& intact) {
  RunOptions options;
  options.file_size_limit = 10;
  RunResult result = run_in(folder, "fennawicka", {"prog.bin", output}, options);
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(result.err, crlf(BANNER + "Error: can't write program data[" + output + "] \n"));
  EXPECT_EQ(folder_contents(folder.path()), intact);
}

TEST(WriteFailures, TheInputSurvivesAFailedRewriteThroughAHardLink) {
  TemporaryFolder folder;
  make_folder_contents(folder.path(), {{"prog.bin", HUNDRED_BYTES}});
  std::filesystem::create_hard_link(folder.file("prog.bin"), folder.file("link.bin"));
  expect_input_survives_failed_rewrite_through(
      folder, "link.bin", {{"prog.bin", HUNDRED_BYTES}, {"link.bin", HUNDRED_BYTES}});
}

TEST(WriteFailures, OnWindowsTheInputSurvivesAFailedRewriteThroughANameDifferingInCase) {
  if (!testing_windows_build()) GTEST_SKIP() << "only Windows ignores the case of names: PROG.BIN is another file here";
  TemporaryFolder folder;
  make_folder_contents(folder.path(), {{"prog.bin", HUNDRED_BYTES}});
  expect_input_survives_failed_rewrite_through(folder, "PROG.BIN", {{"prog.bin", HUNDRED_BYTES}});
}

// A read-only input is rewritten in place only where opening it for writing would succeed: by
// the superuser on POSIX systems. On Windows the read-only attribute refuses it.
TEST(InPlace, AReadOnlyInputIsRewrittenOnlyByTheSuperuserAndLeftWritable) {
  TemporaryFolder folder;
  make_folder_contents(folder.path(), {{"prog.bin", PROGRAM}});
  chmod(folder.file("prog.bin").c_str(), 0444);  // on Windows: the read-only attribute
  RunResult result = run_in(folder, "fennawicka", {"prog.bin"});
  if (testing_windows_build() || geteuid() != 0) {
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, crlf("ERROR: file cannot open[prog.bin]\n"));
    EXPECT_EQ(folder_contents(folder.path()), (Files{{"prog.bin", PROGRAM}}));
    return;
  }
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, crlf(report("8100H , Load byte size=6H  ,Run address=8100H ", "prog.bin")));
  EXPECT_EQ(folder_contents(folder.path()), (Files{{"prog.bin", HEADER + PROGRAM}}));
  struct stat status;
  ASSERT_EQ(stat(folder.file("prog.bin").c_str(), &status), 0);
  EXPECT_NE(status.st_mode & S_IWUSR, 0u);
}

TEST(InPlace, OnWindowsANameDifferingInCaseReplacesTheInputUnderItsOwnName) {
  if (!testing_windows_build()) GTEST_SKIP() << "only Windows ignores the case of names";
  TemporaryFolder folder;
  make_folder_contents(folder.path(), {{"prog.bin", PROGRAM}});
  RunResult result = run_in(folder, "fennawicka", {"prog.bin", "PROG.BIN"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, crlf(report("8100H , Load byte size=6H  ,Run address=8100H ", "PROG.BIN")));
  EXPECT_EQ(folder_contents(folder.path()), (Files{{"prog.bin", HEADER + PROGRAM}}));
}

// The input is measured, then its read comes back short: the system ends it early (as for a
// file cut short meanwhile) or fails it. strace does that to every read of the input.
TEST(Inputs, AShortReadIsStatusEightAndTouchesNoOutput) {
  std::string unavailable = strace_unavailable_reason();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  struct ReadFault {
    const char* injected;
    const char* program;
    const char* err;
  };
  const Files before = source_and("prog.bin", "old");
  for (const ReadFault& c : {ReadFault{"read:retval=0", "fennawicka", "Error: can't read data.6 bytes[prog.com] \n"},
           ReadFault{"read:error=EIO", "fennawick", "エラー: 6バイトのデータが読み込めません。[prog.com]\n"}}) {
    TemporaryFolder folder;
    make_folder_contents(folder.path(), before);
    RunOptions options;
    options.directory = folder.path();
    std::vector<std::string> strace_options = {
        "-P", folder.file("prog.com"), "-e", "trace=read", "-e", std::string("inject=") + c.injected};
    RunResult result = run_program_under_strace(strace_options, c.program, {"prog.com"}, options);
    EXPECT_EQ(result.status, 8) << c.injected;
    EXPECT_EQ(result.out, "") << c.injected;
    EXPECT_EQ(result.err, crlf(sjis(c.err))) << c.injected;
    EXPECT_EQ(folder_contents(folder.path()), before) << c.injected;
  }
}

// Some files state a length that is not theirs: the system gives those of /proc as empty. The
// input is read to its end, and what was read is the program.
TEST(Inputs, AnInputIsReadToItsEndWhateverLengthItStates) {
  if (testing_windows_build()) GTEST_SKIP() << "/proc is Linux's";
  TemporaryFolder folder;
  const std::string program = program_path("fennawicka");
  RunResult result = run_in(folder, "fennawicka", {"/proc/self/cmdline", "x.bin"});
  const std::string command_line = program + "\0/proc/self/cmdline\0x.bin\0"s;
  ASSERT_LT(command_line.size(), 256u) << "a short command line, whose load size fits one byte";
  char size[8];
  std::snprintf(size, sizeof size, "%zx", command_line.size());
  EXPECT_EQ(result.out, crlf(report("8100H , Load byte size="s + size + "H  ,Run address=8100H ", "x.bin")));
  EXPECT_EQ(result.status, 0);
  std::string header = bload_header(0x8100, static_cast<std::uint16_t>(command_line.size()), 0x8100);
  EXPECT_EQ(read_file(folder.file("x.bin")), header + command_line);
}

// The system gives /proc/self/environ as empty however much the environment holds: the size
// read, not the size stated, is held to 31000 bytes. env -i leaves the program one setting,
// FILL=x...x, which with its NUL makes the environment that many bytes.
TEST(Inputs, AnInputStatedAsEmptyIsHeldToTheLargestSizeByWhatWasRead) {
  if (testing_windows_build()) GTEST_SKIP() << "/proc is Linux's";
  for (std::size_t size : {31000, 31001, 40000}) {
    TemporaryFolder folder;
    const std::string setting = "FILL=" + std::string(size - 6, 'x');
    RunOptions options;
    options.directory = folder.path();
    RunResult result =
        run_command({"env", "-i", setting, program_path("fennawicka"), "/proc/self/environ", "x.bin"}, options);
    if (size <= 31000) {
      EXPECT_EQ(result.out, crlf(report("8100H , Load byte size=7918H  ,Run address=8100H ", "x.bin")));
      EXPECT_EQ(result.err, crlf(BANNER));
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(
          folder_contents(folder.path()), (Files{{"x.bin", bload_header(0x8100, 31000, 0x8100) + setting + '\0'}}));
    } else {
      EXPECT_EQ(result.out, "") << size;
      EXPECT_EQ(result.err, crlf("Error: file size too big.[/proc/self/environ]\n")) << size;
      EXPECT_EQ(result.status, 255) << size;
      EXPECT_EQ(folder_contents(folder.path()), Files{}) << size;
    }
  }
}

TEST(Inputs, APipeCannotBeMeasured) {
  if (testing_windows_build()) GTEST_SKIP() << "/dev/stdin is the program's own standard input only on POSIX";
  TemporaryFolder folder;
  RunOptions options;
  options.input = "abc";
  RunResult result = run_in(folder, "fennawicka", {"/dev/stdin", "out.bin"}, options);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Error: file seek error[/dev/stdin]\r\n");
  EXPECT_EQ(folder_contents(folder.path()), Files{});
}

TEST(Streams, ARedirectedReportHoldsNoBanner) {
  TemporaryFolder folder;
  make_folder_contents(folder.path(), SOURCE);
  RunOptions options;
  options.output_file = folder.file("report.txt");
  RunResult result = run_in(folder, "fennawick", {"-b", "prog.com"}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(folder.file("report.txt")),
      crlf("ORG=8100H , Load byte size=6H  ,Run address=8100H \n"
           "write jump initial address[87f6H] for BDS C+MSX-BASIC fixed C.CCC\noutput [prog.bin]\n"));
  EXPECT_EQ(result.err, crlf(BANNER));
}

TEST(Streams, OnATerminalJapaneseTextsFollowTheLocaleAndFileNamesPassAsTheyCame) {
  if (!terminal_bytes_untestable().empty()) GTEST_SKIP() << terminal_bytes_untestable();
  TemporaryFolder folder;
  make_folder_contents(folder.path(), SOURCE);
  const std::string name = "テスト\xFF.com";  // UTF-8, and a byte that no encoding has
  for (const LocaleCase& locale : TERMINAL_LOCALES) {
    // Japanese on both streams in one run: the help screen, bell included, and the error.
    RunResult duplicate = run_in(folder, "fennawick", {"-o8100", "-o8200", "prog.com"}, on_terminals(locale));
    EXPECT_EQ(duplicate.out, console_text(help("fennawick", false), locale.utf8)) << locale.description;
    EXPECT_EQ(duplicate.err, console_text("エラー: -o オプションが重複。\n", locale.utf8)) << locale.description;
    EXPECT_EQ(duplicate.status, 255) << locale.description;
    RunResult missing = run_in(folder, "fennawick", {name}, on_terminals(locale));
    EXPECT_EQ(missing.err, console_text("エラー: ファイルが開けません。[", locale.utf8) + name + "]\r\n")
        << locale.description;
    EXPECT_EQ(missing.out, "") << locale.description;
    EXPECT_EQ(missing.status, 255) << locale.description;
    RunResult romanized = run_in(folder, "fennawicka", {"-b", "prog.com"}, on_terminals(locale));
    EXPECT_EQ(romanized.out, crlf("ORG=8100H , Load byte size=6H  ,Run address=8100H \n"
                                  "write jump initial address[87f6H] for BDS C+MSX-BASIC fixed C.CCC\n"
                                  "output [prog.bin]\n"))
        << locale.description;
    EXPECT_EQ(romanized.err, crlf(BANNER)) << locale.description;
  }
}

// An output that is standard output's own pipe or file holds the BLOAD file alone: what would
// go to standard output goes to standard error, after the work banner.
TEST(Streams, StandardOutputAsTheOutputHoldsTheBloadFileAlone) {
  if (testing_windows_build()) GTEST_SKIP() << STANDARD_OUTPUT_ON_WINDOWS;
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* standard_output;  // a file in the folder; nullptr for a pipe
    bool append;                  // >> instead of >
  };
  const Case cases[] = {
      {"PipedDevStdout", {"prog.com", "/dev/stdout"}, nullptr, false},
      {"RedirectedDevStdout", {"prog.com", "/dev/stdout"}, "out.bin", false},
      {"TheRedirectedFile", {"prog.com", "out.bin"}, "out.bin", false},
      // The input rewritten in place, while standard output appends to it.
      {"TheInputAppendedTo", {"prog.bin"}, "prog.bin", true},
  };
  for (const Case& c : cases) {
    TemporaryFolder folder;
    make_folder_contents(folder.path(), {{"prog.com", PROGRAM}, {"prog.bin", PROGRAM}});
    RunOptions options;
    if (c.standard_output) options.output_file = folder.file(c.standard_output);
    options.append_output = c.append;
    RunResult result = run_in(folder, "fennawicka", c.arguments, options);
    EXPECT_EQ(c.standard_output ? read_file(folder.file(c.standard_output)) : result.out, HEADER + PROGRAM) << c.name;
    EXPECT_EQ(result.err, crlf(BANNER + report("8100H , Load byte size=6H  ,Run address=8100H ", c.arguments.back())))
        << c.name;
    EXPECT_EQ(result.status, 0) << c.name;
  }
}

// A standard stream that leads to the output is written through, at its place and in its mode:
// appended to, the file keeps what it held. No console text lands in the output; standard
// output's text goes to standard error unless that is the output too. The input named as the
// output is replaced as always, whatever stream leads to it, and that stream gets no text.
TEST(Streams, AStandardStreamThatIsTheOutputIsWrittenThroughAndGetsNoText) {
  if (testing_windows_build()) GTEST_SKIP() << STANDARD_OUTPUT_ON_WINDOWS;
  const std::string VALUES = "8100H , Load byte size=6H  ,Run address=8100H ";
  const StreamCase cases[] = {
      {"AppendedStandardOutput", {"prog.com", "/dev/stdout"}, "rom.img", nullptr, true, false, "",
          crlf(BANNER + report(VALUES, "/dev/stdout")), "HEADER" + HEADER + PROGRAM},
      {"StandardErrorsFile", {"prog.com", "out.bin"}, nullptr, "out.bin", false, false, crlf(report(VALUES, "out.bin")),
          "", HEADER + PROGRAM},
      {"BothStreamsInOneFile", {"prog.com", "/dev/stdout"}, "rom.img", nullptr, false, true, "", "", HEADER + PROGRAM},
      {"TheInputAppendedToByStandardError", {"prog.bin"}, nullptr, "prog.bin", true, false,
          crlf(report(VALUES, "prog.bin")), "", HEADER + PROGRAM},
  };
  for (const StreamCase& c : cases) {
    TemporaryFolder folder;
    make_folder_contents(folder.path(), {{"prog.com", PROGRAM}, {"prog.bin", PROGRAM}, {"rom.img", "HEADER"}});
    expect_stream_case("fennawicka", c, folder);
  }
}

TEST(OutputMode, AWrittenFileIsMadeReadableAndWritable) {
  if (testing_windows_build()) GTEST_SKIP() << "Unix permission bits; Windows refuses to write a read-only file";
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can write into a read-only file";
  TemporaryFolder folder;
  make_folder_contents(folder.path(), source_and("prog.bin", "old"));
  chmod(folder.file("prog.bin").c_str(), 0404);
  RunResult result = run_in(folder, "fennawicka", {"prog.com"});
  EXPECT_EQ(result.status, 0);
  struct stat status;
  ASSERT_EQ(stat(folder.file("prog.bin").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
}

// A device has no file mode to change: Windows' null device, and elsewhere a device whose owner
// may neither read nor write it, take the BLOAD file with no change of mode and no message
// about one.
TEST(OutputMode, ADeviceIsLeftAsItIs) {
  TemporaryFolder folder;
  make_folder_contents(folder.path(), SOURCE);
  std::string device = "NUL";
  if (!testing_windows_build()) {
    device = "null";
    if (std::string why = make_null_device(folder.file(device), 0222); !why.empty()) GTEST_SKIP() << why;
  }
  RunResult result = run_in(folder, "fennawicka", {"prog.com", device});
  EXPECT_EQ(result.out, crlf(report("8100H , Load byte size=6H  ,Run address=8100H ", device)));
  EXPECT_EQ(result.err, crlf(BANNER));
  EXPECT_EQ(result.status, 0);
  if (testing_windows_build()) {
    EXPECT_EQ(folder_contents(folder.path()), SOURCE);
  } else {
    struct stat status;
    ASSERT_EQ(stat(folder.file(device).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0222u);
  }
}

// Both builds derive the same name from one whose characters' second byte in Shift-JIS is 5CH,
// the backslash: the Windows build gets it in code page 932, the Linux build in UTF-8.
TEST(OutputNames, DoubleByteCharactersCountWholeOnEveryBuild) {
  JapaneseWindowsLocale code_page_932;
  if (testing_windows_build() && !code_page_932.unavailable().empty()) GTEST_SKIP() << code_page_932.unavailable();
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
  };
  for (const Case& c : {Case{{"予定.ソ"}, "予定.bin"}, Case{{"-kROM", "prog.com", "表.十"}, "表.ROM"}}) {
    TemporaryFolder folder;
    make_folder_contents(folder.path(), {{"prog.com", PROGRAM}, {"予定.ソ", PROGRAM}});
    RunOptions options;
    options.environment = code_page_932.environment();
    RunResult result = run_in(folder, "fennawicka", c.arguments, options);
    EXPECT_EQ(result.out,
        crlf("ORG=8100H , Load byte size=6H  ,Run address=8100H \noutput [") + name_as_printed(c.output) + "]\r\n")
        << c.output;
    EXPECT_EQ(result.status, 0) << c.output;
    Files expected = {{"prog.com", PROGRAM}, {"予定.ソ", PROGRAM}, {c.output, HEADER + PROGRAM}};
    EXPECT_EQ(folder_contents(folder.path()), expected) << c.output;
  }
}

// Code page 932 has no ï or ç. Windows would hand the program i and c, and an in-place run would
// rewrite naive.com, or -kçom make prog.com out of prog.com itself. Such a name is refused as a
// missing one is, shown with a "?" for the character, and no file changes.
TEST(OutputNames, OnWindowsANameWithACharacterTheCodePageLacksOpensNoLookAlike) {
  if (!testing_windows_build()) GTEST_SKIP() << ONLY_WINDOWS_CODE_PAGES;
  JapaneseWindowsLocale code_page_932;
  if (!code_page_932.unavailable().empty()) GTEST_SKIP() << code_page_932.unavailable();
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"naïve.com"}, "Error: file cannot open[na?ve.com]\n"},
      {{"naive.com", "naïve.com"}, "ERROR: file cannot open[na?ve.com]\n"},
      {{"-kçom", "prog.com"}, "ERROR: file cannot open[prog.?om]\n"},
      {{"-kçom", "prog.com", "naive.bin"}, "ERROR: file cannot open[naive.?om]\n"},
  };
  const Files before = {{"naive.com", PROGRAM}, {"prog.com", PROGRAM}, {"naive.bin", PROGRAM}};
  for (const Case& c : cases) {
    TemporaryFolder folder;
    make_folder_contents(folder.path(), before);
    RunOptions options;
    options.environment = code_page_932.environment();
    RunResult result = run_in(folder, "fennawicka", c.arguments, options);
    EXPECT_EQ(result.out, "") << c.err;
    EXPECT_EQ(result.err, crlf(c.err)) << c.err;
    EXPECT_EQ(result.status, 255) << c.err;
    EXPECT_EQ(folder_contents(folder.path()), before) << c.err;
  }
}

// A derived name fills the 1000-byte name buffer exactly at 999 characters. The path runs
// through folders, as no single name may be that long.
TEST(OutputNames, A999CharacterNameIsWrittenAndA1000CharacterOneRefused) {
  TemporaryFolder folder;
  std::string path;
  for (int level = 0; level < 4; ++level) {
    path += std::string(200, static_cast<char>('a' + level)) + "/";
    std::filesystem::create_directory(folder.file(path));
  }
  std::string fits = path + std::string(999 - path.size() - 4, 'f') + ".com";
  std::string too_long = path + std::string(1000 - path.size() - 4, 'g') + ".com";
  write_file(folder.file(fits), PROGRAM);
  write_file(folder.file(too_long), PROGRAM);
  std::string derived = fits.substr(0, fits.size() - 4) + ".bin";
  ASSERT_EQ(derived.size(), 999u);

  RunResult written = run_in(folder, "fennawicka", {fits});
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.out, crlf("ORG=8100H , Load byte size=6H  ,Run address=8100H \noutput [" + derived + "]\n"));
  EXPECT_EQ(read_file(folder.file(derived)), HEADER + PROGRAM);

  RunResult refused = run_in(folder, "fennawick", {too_long});
  EXPECT_EQ(refused.status, 255);
  EXPECT_EQ(refused.err, crlf(sjis("出力ファイル名が999文字より長い。\n")) + "\a");
  EXPECT_FALSE(file_exists(folder.file(too_long.substr(0, too_long.size() - 4) + ".bin")));
}

// A given output name without -k is used as it stands, however long.
TEST(OutputNames, AGivenNameIsNeverShortened) {
  TemporaryFolder folder;
  make_folder_contents(folder.path(), SOURCE);
  std::string path;
  for (int level = 0; level < 5; ++level) {
    path += std::string(200, static_cast<char>('a' + level)) + "/";
    std::filesystem::create_directory(folder.file(path));
  }
  std::string output = path + "out.bin";
  RunResult result = run_in(folder, "fennawicka", {"prog.com", output});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(read_file(folder.file(output)), HEADER + PROGRAM);
}

}  // namespace
