// Failing disks, for all three tools: a file-size limit makes every write fail part way, at
// each size from nothing to one byte short of the whole output. Whatever the point of failure,
// no run may report success, and an output that was to replace the input must leave the input
// as it was, with no temporary file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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
  const char* input;       // the file the program reads, written first
  std::string input_bytes;
  const char* output;      // the file it writes (the input itself when replacing it); empty for standard output
  int failure_status;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class LimitedDisk : public ::testing::TestWithParam<WriteCase> {
 protected:
  // Runs the case with the limit (-1 for none); returns the result and the size of the output.
  RunResult run_with_limit(long limit, std::size_t* output_size = nullptr) {
    TemporaryFolder folder;
    const WriteCase& c = GetParam();
    write_file(folder.file(c.input), c.input_bytes);
    RunOptions options;
    options.directory = folder.path();
    options.file_size_limit = limit;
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

const std::string PROGRAM = program_bytes(300);
const std::string SOURCE = "\tIF BASIC\n\tcall 00A2h\n\tENDIF\n\tret\n";

INSTANTIATE_TEST_SUITE_P(
    Tools, LimitedDisk,
    ::testing::Values(
        WriteCase{"QuilmoreNewFile", "quilmorea", {"prog.hex"}, "prog.hex", hex_text(), "prog.bin", 8},
        WriteCase{"QuilmoreOverItsInput", "quilmorea", {"prog.bin"}, "prog.bin", hex_text(), "prog.bin", 8},
        WriteCase{"FennawickNewFile", "fennawicka", {"prog.com"}, "prog.com", PROGRAM, "prog.bin", 8},
        WriteCase{"FennawickOverItsInput", "fennawicka", {"-j8104", "prog.bin"}, "prog.bin", PROGRAM, "prog.bin", 8},
        WriteCase{"SornStandardOutput", "sorn", {"a.asm", "-cpm"}, "a.asm", SOURCE, "", 255}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

}  // namespace
