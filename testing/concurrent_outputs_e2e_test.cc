// Runs that write one output at the same time, as the rules of a Makefile for one file do under
// make -j, round after round: not one may fail, the file is always the whole product of one of
// them, and no temporary file is left. Slow: thousands of runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "case_names.h"
#include "example_workflow.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"
#include "text_bytes.h"
#include "tool_files.h"

namespace {

constexpr int WRITERS = 4;

// The bytes the writer of that number converts: each writer's its own, of its own length, so
// that a file mixed of two shows.
std::string program_of_writer(int writer) {
  return std::string(std::size_t{0x100} << (2 * writer), static_cast<char>('A' + writer));
}

// A tool whose runs write out.bin, each from the input of a writer, in<number>.
struct Tool {
  const char* name;
  const char* program;
  const char* banner_name;  // the tool's name in its work banner
  std::string (*input)(int writer);
  std::string (*product)(int writer);
  std::vector<std::string> (*arguments)(const std::string& input);
};

void PrintTo(const Tool& c, std::ostream* out) { *out << c.name; }

const Tool QUILMORE = {"Quilmore", "quilmorea", "quilmore",
    [](int writer) { return intel_hex_file(0, program_of_writer(writer)); }, program_of_writer,
    [](const std::string& input) {
      return std::vector<std::string>{"-o", "out.bin", input};
    }};

const Tool FENNAWICK = {"Fennawick", "fennawicka", "fennawick", program_of_writer,
    [](int writer) {
      std::string program = program_of_writer(writer);
      return bload_header(0x8100, static_cast<std::uint16_t>(program.size()), 0x8100) + program;
    },
    [](const std::string& input) {
      return std::vector<std::string>{input, "out.bin"};
    }};

std::string input_name(int writer) { return "in" + std::to_string(writer); }

// A folder with the inputs of every writer.
class WritersFolder {
 public:
  explicit WritersFolder(const std::vector<std::string>& inputs) {
    for (int writer = 0; writer < WRITERS; ++writer) write_file(folder_.file(input_name(writer)), inputs[writer]);
  }
  std::string file(const std::string& name) const { return folder_.file(name); }
  RunOptions options() const {
    RunOptions options;
    options.directory = folder_.path();
    return options;
  }
  // What the folder holds besides the inputs: out.bin alone, after any round.
  void expect_the_output_alone(const std::string& context) const {
    std::vector<std::string> expected;
    for (int writer = 0; writer < WRITERS; ++writer) expected.push_back(input_name(writer));
    expected.push_back("out.bin");
    EXPECT_EQ(folder_entries(folder_.path()), expected) << context << ": no temporary file may be left";
  }

 private:
  TemporaryFolder folder_;
};

// Whether the bytes are the whole product of one of the writers.
bool product_of_a_writer(const std::string& bytes, const std::vector<std::string>& products) {
  return std::find(products.begin(), products.end(), bytes) != products.end();
}

struct Start {
  const char* name;
  bool output_exists;  // out.bin stands already as each round begins
};

void PrintTo(const Start& c, std::ostream* out) { *out << c.name; }

class FourWritersAtOnce : public ::testing::TestWithParam<std::pair<Tool, Start>> {};

// Four runs of one tool started together, each writing out.bin from its own input, for 200
// rounds: over the file the round before left, or where there is none.
TEST_P(FourWritersAtOnce, NeverFailAndLeaveOneWholeProduct) {
  const auto& [tool, start] = GetParam();
  std::vector<std::string> inputs, products;
  for (int writer = 0; writer < WRITERS; ++writer) {
    inputs.push_back(tool.input(writer));
    products.push_back(tool.product(writer));
  }
  WritersFolder folder(inputs);
  const std::string banner = crlf(work_banner(tool.banner_name));
  int failures = 0;
  for (int round = 0; round < 200 && failures < 5; ++round) {
    if (!start.output_exists) std::filesystem::remove(folder.file("out.bin"));
    std::vector<std::future<RunResult>> runs;
    for (int writer = 0; writer < WRITERS; ++writer) {
      // A structured binding is no variable a lambda may capture in C++17: the tool by reference.
      const auto& writing_tool = tool;
      runs.push_back(std::async(std::launch::async, [&, writer] {
        return run_program(writing_tool.program, writing_tool.arguments(input_name(writer)), folder.options());
      }));
    }
    const std::string context = "round " + std::to_string(round);
    for (std::future<RunResult>& run : runs) {
      RunResult result = run.get();
      if (result.status != 0) ++failures;
      EXPECT_EQ(result.status, 0) << context << "\n" << result.out << result.err;
      EXPECT_EQ(result.err, banner) << context;
      const std::string reported = "output [out.bin]\r\n";
      EXPECT_TRUE(result.out.size() >= reported.size() &&
                  result.out.compare(result.out.size() - reported.size(), reported.size(), reported) == 0)
          << context << "\n"
          << result.out;
    }
    EXPECT_TRUE(product_of_a_writer(read_file(folder.file("out.bin")), products)) << context;
    folder.expect_the_output_alone(context);
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, FourWritersAtOnce,
    ::testing::ValuesIn(every_pair(std::vector<Tool>{QUILMORE, FENNAWICK},
        std::vector<Start>{{"OverAnExistingFile", true}, {"WhereThereIsNone", false}})),
    CaseName());

// A Makefile with four rules that write one file, two with each tool, run by make -j4 for 100
// rounds: make never stops for a failed rule.
TEST(FourRulesForOneFile, UnderMakeNeverFail) {
  if (!command_exists("make")) GTEST_SKIP() << "make is missing: install the Debian package make";
  std::vector<std::string> inputs = {QUILMORE.input(0), QUILMORE.input(1), FENNAWICK.input(2), FENNAWICK.input(3)};
  std::vector<std::string> products = {
      QUILMORE.product(0), QUILMORE.product(1), FENNAWICK.product(2), FENNAWICK.product(3)};
  WritersFolder folder(inputs);
  write_file(folder.file("Makefile"),
      ".PHONY: all one two three four\n"
      "all: one two three four\n"
      "one:\n\tquilmorea -o out.bin in0\n"
      "two:\n\tquilmorea -o out.bin in1\n"
      "three:\n\tfennawicka in2 out.bin\n"
      "four:\n\tfennawicka in3 out.bin\n");
  ProgramsByPlainName programs;
  RunOptions options = folder.options();
  options.environment = {programs.path_setting()};
  int failures = 0;
  for (int round = 0; round < 100 && failures < 5; ++round) {
    const std::string context = "round " + std::to_string(round);
    RunResult made = run_command({"make", "-s", "-j4"}, options);
    if (made.status != 0) ++failures;
    EXPECT_EQ(made.status, 0) << context << "\n" << made.out << made.err;
    EXPECT_TRUE(product_of_a_writer(read_file(folder.file("out.bin")), products)) << context;
    EXPECT_EQ(
        folder_entries(folder.file(".")), (std::vector<std::string>{"Makefile", "in0", "in1", "in2", "in3", "out.bin"}))
        << context << ": no temporary file may be left";
  }
}

}  // namespace
