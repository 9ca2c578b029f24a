// What the programs hand the system for their console lines: traced with strace while both
// standard streams are terminals, every line goes out in one write(), so that the lines of
// programs run side by side (make -j2) cannot mix, and the text of the two streams keeps its
// order; standard error does the same when it leads to a pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"
#include "text_bytes.h"
#include "tool_files.h"

namespace {

// One write() of a traced program to standard output (1) or standard error (2).
struct ConsoleWrite {
  int handle;
  std::string bytes;
};

int hex_digit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The writes to handles 1 and 2 in a trace made with -xx (every byte as \xNN), in order.
std::vector<ConsoleWrite> console_writes(const std::string& trace) {
  std::vector<ConsoleWrite> writes;
  std::size_t at = 0;
  while ((at = trace.find("write(", at)) != std::string::npos) {
    at += 6;
    int handle = trace[at] - '0';
    if ((handle != 1 && handle != 2) || trace.compare(at + 1, 3, ", \"") != 0) continue;
    std::string bytes;
    for (at += 4; trace.compare(at, 2, "\\x") == 0; at += 4) {
      bytes += static_cast<char>(hex_digit(trace[at + 2]) * 16 + hex_digit(trace[at + 3]));
    }
    writes.push_back({handle, bytes});
  }
  return writes;
}

struct TracedRun {
  RunResult result;
  std::vector<ConsoleWrite> writes;
};

TracedRun run_tracing_writes(
    const std::string& program, const std::vector<std::string>& arguments, const RunOptions& options) {
  TemporaryFolder trace_folder;
  const std::string trace = trace_folder.file("trace");
  TracedRun run;
  run.result =
      run_program_under_strace({"-o", trace, "-xx", "-s", "1000000", "-e", "trace=write"}, program, arguments, options);
  run.writes = console_writes(read_file(trace));
  return run;
}

// The text of the writes to one handle, and whether each write but the last ends a line: then no
// line is in two writes, and only the text after the last line feed (a bell) may stand alone.
std::string text_written(const std::vector<ConsoleWrite>& writes, int handle, bool& lines_whole) {
  std::string text;
  std::vector<const ConsoleWrite*> to_handle;
  for (const ConsoleWrite& write : writes) {
    if (write.handle == handle) to_handle.push_back(&write);
  }
  lines_whole = true;
  for (std::size_t index = 0; index < to_handle.size(); ++index) {
    const std::string& bytes = to_handle[index]->bytes;
    if (index + 1 < to_handle.size() && (bytes.empty() || bytes.back() != '\n')) lines_whole = false;
    text += bytes;
  }
  return text;
}

// Every text of both streams in the order the program wrote it: the writes put together.
std::string all_text(const std::vector<ConsoleWrite>& writes) {
  std::string text;
  for (const ConsoleWrite& write : writes) text += write.bytes;
  return text;
}

std::string describe(const std::vector<ConsoleWrite>& writes) {
  std::string description;
  for (const ConsoleWrite& write : writes) description += std::to_string(write.handle) + ": [" + write.bytes + "]\n";
  return description;
}

struct LinesCase {
  const char* name;
  std::string program;
  std::vector<std::string> arguments;
  bool writes_out;  // whether the run writes to standard output
  bool writes_err;  // and to standard error
  int status;
};

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }

const std::string SORN_SOURCE = "\tnop\n\tENDIF\n\tnop\n\tIF\n\tIF BASIC\n\tEND\n\tnop\n";
const std::string CPM_EQU = crlf(sorn_equ_lines(true));
const std::string COMMENT = SORN_COMMENT_MARK;

class ConsoleLines : public ::testing::TestWithParam<LinesCase> {
 protected:
  void SetUp() override {
    if (std::string why = strace_unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
    write_file(folder_.file("p.hex"), intel_hex_record(0x100, "\x01\x02\x03\x04") + INTEL_HEX_END_OF_FILE);
    write_file(folder_.file("prog.com"), std::string(6, '\xC9'));
    write_file(folder_.file("s.asm"), SORN_SOURCE);
  }
  RunOptions options(bool output_terminal, bool error_terminal) const {
    RunOptions options =
        on_terminals({"no locale", {"LC_ALL=", "LC_CTYPE=", "LANG="}, true}, output_terminal, error_terminal);
    options.directory = folder_.path();
    return options;
  }
  TemporaryFolder folder_;
};

// Both streams on terminals: what each terminal shows is what the program wrote to it, every
// line in one write.
TEST_P(ConsoleLines, OnTerminalsEachLineGoesOutInOneWrite) {
  const LinesCase& c = GetParam();
  TracedRun run = run_tracing_writes(c.program, c.arguments, options(true, true));
  EXPECT_EQ(run.result.status, c.status);
  EXPECT_EQ(run.result.out.empty(), !c.writes_out);
  EXPECT_EQ(run.result.err.empty(), !c.writes_err);
  bool out_whole, err_whole;
  EXPECT_EQ(text_written(run.writes, 1, out_whole), run.result.out) << describe(run.writes);
  EXPECT_EQ(text_written(run.writes, 2, err_whole), run.result.err) << describe(run.writes);
  EXPECT_TRUE(out_whole) << describe(run.writes);
  EXPECT_TRUE(err_whole) << describe(run.writes);
}

// Standard error into a pipe goes out a line at a time too; standard output into a pipe as one
// block at the end, as before.
TEST_P(ConsoleLines, StandardErrorIntoAPipeGoesOutInWholeLines) {
  const LinesCase& c = GetParam();
  TracedRun run = run_tracing_writes(c.program, c.arguments, options(false, false));
  EXPECT_EQ(run.result.status, c.status);
  bool err_whole;
  EXPECT_EQ(text_written(run.writes, 2, err_whole), run.result.err) << describe(run.writes);
  EXPECT_TRUE(err_whole) << describe(run.writes);
  int output_writes = 0;
  for (const ConsoleWrite& write : run.writes) output_writes += write.handle == 1;
  EXPECT_EQ(output_writes, c.writes_out ? 1 : 0) << describe(run.writes);
}

// A name of more than a thousand characters, which no file has.
const std::string LONG_MISSING_NAME = std::string(1400, 'n') + ".hex";

const LinesCase LINES_CASES[] = {
    // Two lines of work banner, written in eight pieces, and the two report lines in four.
    {"QuilmoreaConversion", "quilmorea", {"p.hex"}, true, true, 0},
    // The Japanese help screen, in UTF-8 on a terminal whose locale names no character set.
    {"QuilmoreJapaneseHelp", "quilmore", {}, true, false, 1},
    // The help screen ends with a bell after its last line feed.
    {"FennawickHelpAndBell", "fennawick", {}, true, false, 1},
    {"QuilmoreMissingFile", "quilmore", {"missing.hex"}, false, true, 255},
    // The error printer writes the message, then its line feed and bell.
    {"QuilmoreaErrorAndBell", "quilmorea", {"p.hex", "p.hex"}, false, true, 255},
    {"FennawickaErrorAndBell", "fennawicka", {"-o8100", "-o8200", "prog.com"}, true, true, 255},
    {"SornHelpAndBell", "sorn", {}, true, false, 255},
    // A failure message, with its bell, just before the end.
    {"SornMissingFile", "sorn", {"missing.asm", "-cpm"}, false, true, 255},
    {"SornWarnings", "sorn", {"s.asm", "-cpm"}, true, true, 0},
    // A message of more than a thousand bytes, which standard error's buffer holds whole.
    {"QuilmoreaLongMissingName", "quilmorea", {LONG_MISSING_NAME}, false, true, 255},
};

INSTANTIATE_TEST_SUITE_P(Programs, ConsoleLines, ::testing::ValuesIn(LINES_CASES), CaseName());

// sorn's warnings stand between the lines they concern, on terminals as the trace shows the
// writes of both streams in order.
TEST_F(ConsoleLines, SornsWarningsStandBetweenItsLinesInTheOrderWritten) {
  TracedRun run = run_tracing_writes("sorn", {"s.asm", "-cpm"}, options(true, true));
  EXPECT_EQ(all_text(run.writes), CPM_EQU + crlf("\tnop\n"
                                                 ";Warning: line 2   \"ENDIF\" not found \"IF\".\n"
                                                 "\tnop\n"
                                                 ";Warning: line 4 :  \"IF\" no argument.\n"
                                                 "\tIF\n" +
                                                 COMMENT +
                                                 "\tIF BASIC\n"
                                                 "\tEND\n"
                                                 ";Warning: \"END\" command line 6   \"ENDIF\" not found \"IF\".\n" +
                                                 COMMENT +
                                                 "\tnop\n"
                                                 ";Warning: Source end line 7   \"ENDIF\" not found \"IF\".\n"));
}

}  // namespace
