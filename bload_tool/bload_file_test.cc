/*
 * Checks the BLOAD builder in two layers over one table of cases: BuiltBytes calls
 * build_bload_file alone on a program in memory followed by a guard, and Build runs
 * write_bload_file through a temporary folder, then compares the written file and the console
 * report. Refuses pairs each refusal with both message languages and checks the error text, the
 * empty standard output and that no file is left. The remaining tests cover rewriting the input in
 * place, keeping an existing output, an input that cannot be measured, and a device that rejects
 * writes.
 */
#include "bload_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "captured_streams.h"
#include "case_names.h"
#include "expected_texts.h"
#include "fennawick.h"
#include "files_and_folders.h"
#include "text_bytes.h"
#include "tool_files.h"

namespace {

using namespace toolset;
using namespace toolset::fennawick;

// A successful run writes only fennawick's work banner to standard error, with CR LF line ends as
// every console line in these tests has.
const std::string WORK_BANNER = crlf(work_banner("fennawick"));

// Each call overwrites the two static names, so a request stays valid only until the next call.
BloadRequest request_for(const std::string& input, const std::string& output) {
  static std::string input_name, output_name;  // the request only points at its names
  input_name = input;
  output_name = output;
  // The defaults are ORG and run address 8100H, with no load size, no jump and no BDS C jump, so
  // an unadjusted header reads FE, 00 81, the length, 00 81.
  return BloadRequest{input_name.c_str(), output_name.c_str(), 0x8100, 0x8100, false, 0, false, 0, false};
}

// Runs of write_bload_file: the BLOAD file read, built and written, with its report.
class BloadFileTest : public ::testing::Test {
 protected:
  std::string out() { return console_.out(); }
  std::string input() const { return folder_.file("prog.com"); }
  std::string output() const { return folder_.file("prog.bin"); }
  std::size_t entries() const { return folder_entries(folder_.path()).size(); }
  // The tests fix the language here; Refuses then sets its romanized flag case by case.
  BloadFileTest() { run_.language = language_by_default(true); }
  CapturedConsole console_;
  TemporaryFolder folder_;
  FennawickRun run_;
};

// One case serves both BuiltBytes and Build, so the builder alone and the whole run must produce
// the same bytes.
struct BuildCase {
  const char* name;
  std::size_t input_length;
  void (*adjust)(BloadRequest&);  // the options of the case
  std::string header;
  std::string payload_start;  // the payload is this, then the input from this length on
  PlantedJump planted;
  const char* report;  // the lines before "output [...]"
};

// Lets gtest show a failing case by its name rather than by its bytes.
void PrintTo(const BuildCase& c, std::ostream* out) { *out << c.name; }

// The program of the case as the BLOAD file carries it: the jump code over its first bytes.
std::string payload_of(const BuildCase& c) {
  std::string payload = program_bytes(c.input_length);
  // Only as many jump bytes as the program has replace its start. A 3-byte payload_start over a
  // 1-byte program leaves just C3.
  payload.replace(0, std::min(c.payload_start.size(), payload.size()), c.payload_start.substr(0, payload.size()));
  return payload;
}

// The builder alone: header and program bytes from the request, with nothing read or printed.
class BuiltBytes : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuiltBytes, AreTheHeaderAndTheJumpOverTheProgram) {
  const BuildCase& c = GetParam();
  const std::string guard = "guard";  // after the program: no jump code may reach it
  std::string bytes = program_bytes(c.input_length) + guard;
  BloadRequest request = request_for("prog.com", "prog.bin");
  if (c.adjust) c.adjust(request);

  // Only input_length is passed, not the size with the guard, so the check below proves the jump
  // never runs past the program.
  BloadBuild build = build_bload_file(request, reinterpret_cast<unsigned char*>(bytes.data()), c.input_length);

  // The header is compared as 7 raw bytes, each word low byte first. DefaultsCarryTheLength, for
  // example, gives FE, 00 81, FB 0F, 00 81.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(build.header), BLOAD_HEADER_SIZE), c.header);
  EXPECT_EQ(bytes, payload_of(c) + guard);
  EXPECT_EQ(build.planted, c.planted);
}

class Build : public BloadFileTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(Build, WritesHeaderAndWholeInput) {
  const BuildCase& c = GetParam();
  write_file(input(), program_bytes(c.input_length));
  BloadRequest request = request_for(input(), output());
  if (c.adjust) c.adjust(request);

  // ASSERT stops the test here, so the file and console checks never run after a failed write.
  ASSERT_EQ(write_bload_file(run_, request), STATUS_DONE);

  EXPECT_EQ(read_file(output()), c.header + payload_of(c));
  // The report lines of the case come first, then the line naming the output.
  EXPECT_EQ(out(), crlf(c.report) + "output [" + output() + "]\r\n");
  EXPECT_EQ(console_.err(), WORK_BANNER);
}

using std::string_literals::operator""s;

// The load size in the header never changes what is written. LargerLoadSizeWritesOnlyTheInput
// announces FFFEH but carries the 3 input bytes, and a smaller size still carries all 4000.
const BuildCase build_cases[] = {
    {"EmptyInputIsTheHeaderAlone", 0, nullptr, "\xFE\x00\x81\x00\x00\x00\x81"s, "", NO_JUMP_PLANTED,
        "ORG=8100H , Load byte size=0H  ,Run address=8100H \n"},
    {"DefaultsCarryTheLength", 0xFFB, nullptr, "\xFE\x00\x81\xFB\x0F\x00\x81"s, "", NO_JUMP_PLANTED,
        "ORG=8100H , Load byte size=ffbH  ,Run address=8100H \n"},
    {"LoadAndRunAddress", 0xFFB, [](BloadRequest& r) { r.org = 0x8A00, r.run_address = 0x9B00; },
        "\xFE\x00\x8A\xFB\x0F\x00\x9B"s, "", NO_JUMP_PLANTED, "ORG=8a00H , Load byte size=ffbH  ,Run address=9b00H \n"},
    {"LargestInput", 31000, nullptr, "\xFE\x00\x81\x18\x79\x00\x81"s, "", NO_JUMP_PLANTED,
        "ORG=8100H , Load byte size=7918H  ,Run address=8100H \n"},
    {"SmallerLoadSizeStillWritesEverything", 4000,
        [](BloadRequest& r) { r.load_size_given = true, r.load_size = 0x100; }, "\xFE\x00\x81\x00\x01\x00\x81"s, "",
        NO_JUMP_PLANTED, "ORG=8100H , Load byte size=100H  ,Run address=8100H \n"},
    {"LargerLoadSizeWritesOnlyTheInput", 3, [](BloadRequest& r) { r.load_size_given = true, r.load_size = 0xFFFE; },
        "\xFE\x00\x81\xFE\xFF\x00\x81"s, "", NO_JUMP_PLANTED,
        "ORG=8100H , Load byte size=fffeH  ,Run address=8100H \n"},
    {"LoadSizeZero", 3, [](BloadRequest& r) { r.load_size_given = true, r.load_size = 0; },
        "\xFE\x00\x81\x00\x00\x00\x81"s, "", NO_JUMP_PLANTED, "ORG=8100H , Load byte size=0H  ,Run address=8100H \n"},
    {"JumpOverFiveBytes", 5, [](BloadRequest& r) { r.jump_given = true, r.jump_target = 0x9000; },
        "\xFE\x00\x81\x05\x00\x00\x81"s, "\xC3\x00\x90"s, JUMP_TO_TARGET_PLANTED,
        "ORG=8100H , Load byte size=5H  ,Run address=8100H \n"
        "write jump(JP) 9000H code 3bytes in ORG to ORG+2\n"},
    {"JumpCutToAOneByteInput", 1, [](BloadRequest& r) { r.jump_given = true, r.jump_target = 0x9000; },
        "\xFE\x00\x81\x01\x00\x00\x81"s, "\xC3"s, JUMP_TO_TARGET_PLANTED,
        "ORG=8100H , Load byte size=1H  ,Run address=8100H \n"
        "write jump(JP) 9000H code 3bytes in ORG to ORG+2\n"},
    {"JumpOverAnEmptyInputLeavesItEmpty", 0, [](BloadRequest& r) { r.jump_given = true, r.jump_target = 0x9000; },
        "\xFE\x00\x81\x00\x00\x00\x81"s, "", JUMP_TO_TARGET_PLANTED,
        "ORG=8100H , Load byte size=0H  ,Run address=8100H \n"
        "write jump(JP) 9000H code 3bytes in ORG to ORG+2\n"},
    {"JumpToZero", 4, [](BloadRequest& r) { r.jump_given = true, r.jump_target = 0; }, "\xFE\x00\x81\x04\x00\x00\x81"s,
        "\xC3\x00\x00"s, JUMP_TO_TARGET_PLANTED,
        "ORG=8100H , Load byte size=4H  ,Run address=8100H \n"
        "write jump(JP) 0H code 3bytes in ORG to ORG+2\n"},
    {"BdsCJump", 6, [](BloadRequest& r) { r.bds_c_jump = true; }, "\xFE\x00\x81\x06\x00\x00\x81"s, "\xC3\xF6\x87\x00"s,
        BDS_C_JUMP_PLANTED,
        "ORG=8100H , Load byte size=6H  ,Run address=8100H \n"
        "write jump initial address[87f6H] for BDS C+MSX-BASIC fixed C.CCC\n"},
    {"BdsCJumpIgnoresTheAddresses", 4,
        [](BloadRequest& r) { r.bds_c_jump = true, r.org = 0x8A00, r.run_address = 0x9000; },
        "\xFE\x00\x8A\x04\x00\x00\x90"s, "\xC3\xF6\x87\x00"s, BDS_C_JUMP_PLANTED,
        "ORG=8a00H , Load byte size=4H  ,Run address=9000H \n"
        "write jump initial address[87f6H] for BDS C+MSX-BASIC fixed C.CCC\n"},
    {"BdsCJumpCutToThreeBytes", 3, [](BloadRequest& r) { r.bds_c_jump = true; }, "\xFE\x00\x81\x03\x00\x00\x81"s,
        "\xC3\xF6\x87"s, BDS_C_JUMP_PLANTED,
        "ORG=8100H , Load byte size=3H  ,Run address=8100H \n"
        "write jump initial address[87f6H] for BDS C+MSX-BASIC fixed C.CCC\n"},
    {"JumpWinsOverBdsC", 5, [](BloadRequest& r) { r.bds_c_jump = true, r.jump_given = true, r.jump_target = 0x9000; },
        "\xFE\x00\x81\x05\x00\x00\x81"s, "\xC3\x00\x90"s, JUMP_TO_TARGET_PLANTED,
        "ORG=8100H , Load byte size=5H  ,Run address=8100H \n"
        "write jump(JP) 9000H code 3bytes in ORG to ORG+2\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BuiltBytes, ::testing::ValuesIn(build_cases), CaseName());
INSTANTIATE_TEST_SUITE_P(Cases, Build, ::testing::ValuesIn(build_cases), CaseName());

// The input is also the output, so it must be read whole before it is replaced. The BDS C jump
// covers bytes 01 to 04 and leaves 05.
TEST_F(BloadFileTest, TheInputItselfIsRewrittenWithTheHeaderInFront) {
  write_file(input(), "\x01\x02\x03\x04\x05");
  BloadRequest request = request_for(input(), input());
  request.bds_c_jump = true;
  ASSERT_EQ(write_bload_file(run_, request), STATUS_DONE);
  EXPECT_EQ(read_file(input()), "\xFE\x00\x81\x05\x00\x00\x81\xC3\xF6\x87\x00\x05"s);
  // Only prog.com may remain in the folder afterwards.
  EXPECT_EQ(entries(), 1u) << "no temporary file is left";
}

// Each refusal: its message in both languages (%s the input or output name), its status, and
// no output file left behind.
struct RefusedRun {
  const char* name;
  // Sets up the folder before the run; nullptr leaves it empty.
  void (*prepare)(const TemporaryFolder& folder);
  const char* input;  // in the folder, or an absolute name
  const char* output;
  int status;
  bool names_the_output;  // otherwise the message names the input
  const char* romanized;
  const char* japanese;  // UTF-8
};

void PrintTo(const RefusedRun& c, std::ostream* out) { *out << c.name; }

// The int is 1 for romanized messages and 0 for Japanese ones.
class Refuses : public BloadFileTest, public ::testing::WithParamInterface<std::tuple<RefusedRun, int>> {};

// Absolute names pass through unchanged.
std::string in_folder(const TemporaryFolder& folder, const char* name) {
  return name[0] == '/' ? name : folder.file(name);
}

TEST_P(Refuses, WithItsMessage) {
  const RefusedRun& c = std::get<0>(GetParam());
  run_.language.romanized = std::get<1>(GetParam()) != 0;
  if (c.prepare) c.prepare(folder_);
  std::string input = in_folder(folder_, c.input), output = in_folder(folder_, c.output);
  // Counted after prepare, so the check at the end catches only files the run itself left.
  std::size_t files_before = entries();

  EXPECT_EQ(write_bload_file(run_, request_for(input, output)), c.status);

  // The Japanese format passes through sjis before the comparison; the romanized one is used as it
  // stands.
  std::string format = std::get<1>(GetParam()) ? c.romanized : sjis(c.japanese);
  // The first %s becomes the full name the run was given, either the output or the input.
  std::string message = format.replace(format.find("%s"), 2, c.names_the_output ? output : input);
  EXPECT_EQ(console_.err(), crlf(message));
  EXPECT_EQ(out(), "");
  EXPECT_EQ(entries(), files_before);
}

// One byte more than the 31000 accepted.
void write_oversized(const TemporaryFolder& folder) { write_file(folder.file("prog.com"), program_bytes(31001)); }
// A folder under the input's name draws the same message as a missing input.
void make_folder(const TemporaryFolder& folder) { std::filesystem::create_directory(folder.file("prog.com")); }
void write_small(const TemporaryFolder& folder) { write_file(folder.file("prog.com"), "abc"); }

INSTANTIATE_TEST_SUITE_P(Cases, Refuses,
    ::testing::Combine(
        ::testing::Values(RefusedRun{"MissingInput", nullptr, "prog.com", "prog.bin", STATUS_REFUSED, false,
                              "Error: file cannot open[%s]\n", "エラー: ファイルが開けません。[%s]\n"},
            RefusedRun{"FolderAsInput", make_folder, "prog.com", "prog.bin", STATUS_REFUSED, false,
                "Error: file cannot open[%s]\n", "エラー: ファイルが開けません。[%s]\n"},
            RefusedRun{"InputTooLarge", write_oversized, "prog.com", "prog.bin", STATUS_REFUSED, false,
                "Error: file size too big.[%s]\n", "エラー: ファイルサイズが大きすぎる。[%s]\n"},
            RefusedRun{"OutputInAMissingFolder", write_small, "prog.com", "missing/prog.bin", STATUS_REFUSED, true,
                "ERROR: file cannot open[%s]\n", "エラー:ファイルが開けません。[%s]\n"}),
        ::testing::Values(1, 0)),
    [](const ::testing::TestParamInfo<std::tuple<RefusedRun, int>>& info) {
      // Test names end in Romanized or Japanese after the case name.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Romanized" : "Japanese");
    });

// The oversized input is refused before the output is touched, so the old file keeps its contents.
TEST_F(BloadFileTest, AnExistingOutputIsLeftAloneWhenTheInputIsRefused) {
  write_file(input(), program_bytes(31001));
  write_file(output(), "keep");
  EXPECT_EQ(write_bload_file(run_, request_for(input(), output())), STATUS_REFUSED);
  EXPECT_EQ(read_file(output()), "keep");
}

// A pipe reached through /proc/self/fd cannot be seeked. The refusal comes before the output
// starts, so standard error holds no work banner.
TEST_F(BloadFileTest, AnInputThatCannotBeMeasuredIsASeekError) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  std::string name = "/proc/self/fd/" + std::to_string(pipe_ends[0]);
  EXPECT_EQ(write_bload_file(run_, request_for(name, output())), STATUS_REFUSED);
  // Both ends are closed before the checks, so a failing EXPECT cannot leak them.
  close(pipe_ends[0]), close(pipe_ends[1]);
  EXPECT_EQ(console_.err(), "Error: file seek error[" + name + "]\r\n");
  EXPECT_FALSE(file_exists(output()));
}

// /dev/full accepts the open but fails the write. The report line was already printed before the
// header write, so standard output keeps it while standard error gets the banner and the header
// failure.
TEST_F(BloadFileTest, AFailedHeaderWriteIsStatusEight) {
  write_file(input(), "abc");
  EXPECT_EQ(write_bload_file(run_, request_for(input(), "/dev/full")), STATUS_SHORT_TRANSFER);
  EXPECT_EQ(console_.err(), WORK_BANNER + "Error: can't write bload header[/dev/full] \r\n");
  EXPECT_EQ(out(), "ORG=8100H , Load byte size=3H  ,Run address=8100H \r\n");
}

}  // namespace
