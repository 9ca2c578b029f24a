/*
 * Tests the block processor by running decide_piece over whole sources and rebuilding what the
 * driver would write, with output and warnings kept as two separate strings. process resets the
 * shared blocks state, numbers lines from 1 and appends a line feed to each line; record then
 * applies each Decision: its warnings, then P for a commented line, then the piece. Tests that
 * read blocks afterwards depend on the run just before them, so each one calls process or
 * reset_blocks first.
 */
#include "blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "case_names.h"
#include "expected_texts.h"
#include "warning_texts.h"

namespace {

using toolset::sorn::Fate;
using toolset::sorn::Warning;

// The prefix the driver writes before a commented line; expected texts are built by putting it in
// front of a line.
const std::string P = SORN_COMMENT_MARK;

// Shared by every test. process and reset_blocks empty it, and tests read block_depth and
// excess_depth from it after a run.
toolset::sorn::BlockState blocks;

// A warning as the driver writes it.
std::string warning_text(Warning warning, std::uint32_t line_number) {
  const toolset::sorn::WarningText* message = toolset::sorn::warning_text(warning);
  // Where warning_text has no message for a warning, nothing is added, so both slots of a Decision
  // can be passed in without checking them.
  if (message == nullptr) return "";
  char text[100];
  // The message text is a format that takes one unsigned long long line number; snprintf cuts off
  // anything longer than 99 characters.
  std::snprintf(text, sizeof text, message->text, static_cast<unsigned long long>(line_number));
  return text;
}

struct Processed {
  std::string out;
  std::string err;
};

// Adds a piece to what a run wrote, as the processor decided.
void record(
    Processed& run, const std::string& piece, const toolset::sorn::Decision& decision, std::uint32_t line_number) {
  // Both slots are added before the piece whatever warnings_follow_line says. out and err are
  // separate strings, so their relative order is never compared here; the Placement test checks
  // the flag itself.
  for (Warning warning : decision.warnings) run.err += warning_text(warning, line_number);
  if (decision.fate == Fate::COMMENTED) run.out += P;
  // A LEFT_OUT line, such as a stray ENDIF, adds nothing, so expected texts simply omit it.
  if (decision.fate != Fate::LEFT_OUT) run.out += piece;
}

// Runs the processor over the lines (each given without its line feed) for one target and
// returns what the driver would write to each stream, with LF line ends.
Processed process(const std::vector<std::string>& lines, bool basic_target) {
  toolset::sorn::reset_blocks(blocks);
  Processed run;
  std::uint32_t number = 0;
  for (const std::string& line : lines) {
    // The line feed makes each piece look like a whole line from text input; APieceWithoutLineFeed
    // covers pieces that lack one.
    std::string piece = line + "\n";
    record(run, piece, toolset::sorn::decide_piece(blocks, piece, basic_target), ++number);
  }
  return run;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const bool CPM = false;
const bool BASIC = true;

// For CPM, IF NOT BASIC is active: BASIC does not name the target, and NOT turns that false into
// true. For BASIC, IF DEBUG holds because DEBUG is no keyword, yet it is commented whenever the
// block around it is inactive.
TEST(ProcessLine, FollowsTheWorkedExampleForBothTargets) {
  std::vector<std::string> source = {"org 100h", "IF CPM", "ld c,9", "IF NOT BASIC", "call 5", "ENDIF", "ENDIF",
      "IF BASIC", "IF DEBUG", "ld a,1", "ENDIF", "ENDIF", "END"};
  std::vector<std::string> for_cpm = {"org 100h", "IF CPM", "ld c,9", "IF NOT BASIC", "call 5", "ENDIF", "ENDIF",
      P + "IF BASIC", P + "IF DEBUG", P + "ld a,1", P + "ENDIF", P + "ENDIF", "END"};
  std::vector<std::string> for_basic = {"org 100h", P + "IF CPM", P + "ld c,9", P + "IF NOT BASIC", P + "call 5",
      P + "ENDIF", P + "ENDIF", "IF BASIC", "IF DEBUG", "ld a,1", "ENDIF", "ENDIF", "END"};
  EXPECT_EQ(process(source, CPM).out, joined(for_cpm));
  EXPECT_EQ(process(source, BASIC).out, joined(for_basic));
  EXPECT_EQ(process(source, CPM).err, "");
  EXPECT_EQ(blocks.block_depth, 0);
}

TEST(ProcessLine, WarnsAboutUnbalancedBlocksInTheWorkedOrder) {
  // Trace for CPM: the stray ENDIF is left out, the bare IF and the bare IF NOT each open an
  // active block, IF BASIC opens an inactive one, END is written with its warning, and nop is
  // commented. Three blocks stay open.
  Processed run = process({"ENDIF", "IF", "IF NOT", "IF BASIC", "END", "nop"}, CPM);
  EXPECT_EQ(run.out, joined({"IF", "IF NOT", P + "IF BASIC", "END", P + "nop"}));
  EXPECT_EQ(run.err,
      ";Warning: line 1   \"ENDIF\" not found \"IF\".\n"
      ";Warning: line 2 :  \"IF\" no argument.\n"
      ";Warning: line 3   \"IF NOT\" no argument.\n"
      ";Warning: \"END\" command line 5   \"ENDIF\" not found \"IF\".\n");
  EXPECT_EQ(blocks.block_depth, 3);
}

struct IfCase {
  const char* if_line;
  bool active_for_cpm;
  bool active_for_basic;
};

// Shown by its line, which test names carry, rather than by its bytes, which hold a pointer.
void PrintTo(const IfCase& c, std::ostream* out) { *out << ::testing::PrintToString(std::string(c.if_line)); }

class IfDecision : public ::testing::TestWithParam<IfCase> {};

// Each IF line opens a block holding one ordinary line; both are written, or both commented.
TEST_P(IfDecision, OpensABlockActiveOnlyWhereItsConditionHolds) {
  const IfCase& d = GetParam();
  for (bool basic : {CPM, BASIC}) {
    bool active = basic ? d.active_for_basic : d.active_for_cpm;
    std::string prefix = active ? "" : P;
    EXPECT_EQ(
        process({d.if_line, "nop", "ENDIF"}, basic).out, joined({prefix + d.if_line, prefix + "nop", prefix + "ENDIF"}))
        << (basic ? "-basic" : "-cpm");
  }
}

// "IF CPM=1" reads "cpm=1" as one word, and "IF NOTCPM" reads a word longer than five characters.
// Neither is a keyword, so the condition holds for both targets, as it does for a second NOT or a
// missing argument.
INSTANTIATE_TEST_SUITE_P(Lines, IfDecision,
    ::testing::Values(IfCase{"IF CPM", true, false}, IfCase{"IF BASIC", false, true}, IfCase{"IF NOT CPM", false, true},
        IfCase{"IF NOT BASIC", true, false}, IfCase{"  if cpm", true, false}, IfCase{"If Not Cpm", false, true},
        IfCase{"\tIF\tBASIC\t; for MSX-BASIC", false, true}, IfCase{"IF CPM ; for CP/M", true, false},
        IfCase{"IF CPM=1", true, true}, IfCase{"IF DEBUG", true, true}, IfCase{"IF NOT DEBUG", true, true},
        IfCase{"IF NOT NOT CPM", true, true}, IfCase{"IF NOTCPM", true, true}, IfCase{"IF   ", true, true},
        IfCase{"IF NOT  ", true, true}, IfCase{"IF CPMX", true, true}),
    // Named by their place and their letters, so that the names stay the same from build to build.
    NumberedCaseName());

// A blank after IF or NOT means the word does not reach the line end, so no warning is given. The
// empty argument is no keyword, and the block opens active.
TEST(ProcessLine, IfOrIfNotFollowedOnlyByBlanksGetsNoWarning) {
  EXPECT_EQ(process({"IF ", "ENDIF", "IF NOT \t", "ENDIF"}, CPM).err, "");
}

// The first character of "label: IF CPM" is not e or i, and ";" does not end a word, so
// "ENDIF;comment" is read as a word too long to be a keyword.
TEST(ProcessLine, LinesThatOnlyLookLikeKeywordsAreOrdinary) {
  std::vector<std::string> source = {"IF BASIC", "IFDEF X", "label: IF CPM", "ENDIF;comment", "ENDM", "ENDX", "ENDIF"};
  std::vector<std::string> expected;
  for (const std::string& line : source) expected.push_back(P + line);
  EXPECT_EQ(process(source, CPM).out, joined(expected)) << "only IF BASIC and the last ENDIF open and close a block";
  EXPECT_EQ(blocks.block_depth, 0);
}

TEST(ProcessLine, EndifMatchesInAnyCaseAndWithATrailingComment) {
  for (const char* endif : {"endif", "EndIf", "  ENDIF ; done", "ENDIF\t"}) {
    Processed run = process({"IF BASIC", endif, "nop"}, CPM);
    EXPECT_EQ(run.out, joined({P + "IF BASIC", P + endif, "nop"})) << endif;
  }
}

TEST(ProcessLine, EverythingInsideACommentedBlockIsCommentedButEnd) {
  Processed run = process({"IF BASIC", "", "IF CPM", "nop", "IF NOT BASIC", "ENDIF", "ENDIF", "END", "ENDIF"}, CPM);
  EXPECT_EQ(run.out, joined({P + "IF BASIC", P, P + "IF CPM", P + "nop", P + "IF NOT BASIC", P + "ENDIF", P + "ENDIF",
                         "END", P + "ENDIF"}));
  EXPECT_EQ(run.err, ";Warning: \"END\" command line 8   \"ENDIF\" not found \"IF\".\n");
}

// END gets a warning only while a block is open, and it neither closes a block nor stops the
// processing.
TEST(ProcessLine, EndAtTheOutermostLevelHasNoWarningAndEndsNothing) {
  Processed run = process({"END", "IF BASIC", "nop", "ENDIF", "end"}, CPM);
  EXPECT_EQ(run.out, joined({"END", P + "IF BASIC", P + "nop", P + "ENDIF", "end"}));
  EXPECT_EQ(run.err, "");
}

// A stray ENDIF leaves the depth at 0, so the IF BASIC block that follows it pairs with the next
// ENDIF.
TEST(ProcessLine, AStrayEndifIsLeftOutAndDisturbsNothingAfterIt) {
  Processed run = process({"ENDIF", "IF BASIC", "nop", "ENDIF", "ret"}, CPM);
  EXPECT_EQ(run.out, joined({P + "IF BASIC", P + "nop", P + "ENDIF", "ret"}));
  EXPECT_EQ(run.err, ";Warning: line 1   \"ENDIF\" not found \"IF\".\n");
}

TEST(ProcessLine, APieceWithoutLineFeedIsDecidedLikeAnyOther) {
  toolset::sorn::reset_blocks(blocks);
  EXPECT_EQ(toolset::sorn::decide_piece(blocks, "IF BASIC\n", CPM).fate, Fate::COMMENTED);
  EXPECT_EQ(toolset::sorn::decide_piece(blocks, "ld a,%1", CPM).fate, Fate::COMMENTED);
  EXPECT_EQ(toolset::sorn::decide_piece(blocks, "ENDIF", CPM).fate, Fate::COMMENTED);
  // Past the end of the piece, character_at gives NUL, which ends the word and is not a blank, so
  // the word counts as reaching the line end.
  EXPECT_EQ(toolset::sorn::decide_piece(blocks, "IF", CPM).warnings[0], Warning::IF_WITHOUT_ARGUMENT)
      << "the end of the piece ends the line";
}

// Nesting `depth` blocks of the given kind, a line, and their ENDIFs.
std::vector<std::string> nested(int depth, const std::string& if_line) {
  std::vector<std::string> lines(depth, if_line);
  lines.push_back("nop");
  lines.insert(lines.end(), depth, "ENDIF");
  return lines;
}

TEST(ProcessLine, AHundredNestedBlocksAreLikeAnyOtherDepth) {
  // One hundred blocks fill block_stack exactly, so no excess count is used and no warning is
  // given.
  Processed run = process(nested(100, "IF CPM"), CPM);
  EXPECT_EQ(run.out, joined(nested(100, "IF CPM")));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(blocks.block_depth, 0);
}

TEST(ProcessLine, BlocksBeyondAHundredAreWarnedAboutAndStillNestCorrectly) {
  std::vector<std::string> source = nested(100, "IF CPM");
  // Inside the hundredth block: an active block, then a commented one, then a line after both.
  source.insert(source.begin() + 100, {"IF CPM", "IF BASIC", "ld a,1", "ENDIF", "ld b,2", "ENDIF", "ld c,3"});
  source.push_back("ld d,4");
  std::vector<std::string> expected = source;
  // These indices start at 0: they point at IF BASIC, ld a,1 and its ENDIF.
  expected[101] = P + "IF BASIC";
  expected[102] = P + "ld a,1";
  expected[103] = P + "ENDIF";
  Processed run = process(source, CPM);
  EXPECT_EQ(run.out, joined(expected));
  EXPECT_EQ(run.err,
      ";Warning: line 101   \"IF\" nested deeper than 100 blocks.\n"
      ";Warning: line 102   \"IF\" nested deeper than 100 blocks.\n");
  EXPECT_EQ(blocks.block_depth, 0);
  EXPECT_EQ(blocks.excess_depth, 0u);
}

struct Placement {
  std::vector<std::string> lines;  // the decision of the last one is looked at
  Fate fate;
  Warning first;
  Warning second;
  bool follow_line;
};

// Where the driver puts a line's warnings: before the line, except the END warning, which
// follows it; the warning about a full stack comes after the IF line's own.
TEST(ProcessLine, WarningsComeBeforeTheLineExceptTheEndWarning) {
  std::vector<std::string> full = nested(100, "IF CPM");
  // Keeps only the hundred IF lines, so the next IF opens with the stack full.
  full.resize(100);
  auto behind = [](std::vector<std::string> lines, const std::string& last) {
    lines.push_back(last);
    return lines;
  };
  const Placement cases[] = {
      {{"IF BASIC", "END"}, Fate::WRITTEN, Warning::END_IN_BLOCK, Warning::NONE, true},
      {{"ENDIF"}, Fate::LEFT_OUT, Warning::STRAY_ENDIF, Warning::NONE, false},
      {{"IF"}, Fate::WRITTEN, Warning::IF_WITHOUT_ARGUMENT, Warning::NONE, false},
      {{"IF BASIC", "IF NOT"}, Fate::COMMENTED, Warning::IF_NOT_WITHOUT_ARGUMENT, Warning::NONE, false},
      {behind(full, "IF BASIC"), Fate::COMMENTED, Warning::NESTED_TOO_DEEP, Warning::NONE, false},
      {behind(full, "IF"), Fate::WRITTEN, Warning::IF_WITHOUT_ARGUMENT, Warning::NESTED_TOO_DEEP, false},
      {behind(full, "IF NOT"), Fate::WRITTEN, Warning::IF_NOT_WITHOUT_ARGUMENT, Warning::NESTED_TOO_DEEP, false},
  };
  for (const Placement& c : cases) {
    toolset::sorn::reset_blocks(blocks);
    toolset::sorn::Decision decision{};
    for (const std::string& line : c.lines) decision = toolset::sorn::decide_piece(blocks, line + "\n", CPM);
    EXPECT_EQ(decision.fate, c.fate) << c.lines.back();
    EXPECT_EQ(decision.warnings[0], c.first) << c.lines.back();
    EXPECT_EQ(decision.warnings[1], c.second) << c.lines.back();
    EXPECT_EQ(decision.warnings_follow_line, c.follow_line) << c.lines.back();
  }
}

TEST(ProcessLine, BlocksBeyondAHundredInsideACommentedBlockStayCommented) {
  std::vector<std::string> source = nested(99, "IF CPM");
  // The 100th block, IF BASIC, is inactive, so the IF CPM after it opens in excess with
  // excess_active at 0 and stays commented.
  source.insert(source.begin() + 99, {"IF BASIC", "IF CPM", "ld a,1", "ENDIF", "ENDIF"});
  std::vector<std::string> expected = source;
  for (int i = 99; i < 104; ++i) expected[i] = P + expected[i];
  EXPECT_EQ(process(source, CPM).out, joined(expected));
}

// The blocks beyond the stack are counted, and the counts go on past 2^31 and 2^32 open blocks:
// inside that many active ones, a commented block opens and closes, and the active state returns.
TEST(ProcessLine, BlocksBeyondAHundredAreCountedInSixtyFourBits) {
  for (std::uint64_t beyond : {std::uint64_t{0x7FFFFFFF}, std::uint64_t{0xFFFFFFFF}, std::uint64_t{0x100000001}}) {
    toolset::sorn::reset_blocks(blocks);
    for (const std::string& line : nested(100, "IF CPM")) {
      if (line != "ENDIF") toolset::sorn::decide_piece(blocks, line + "\n", CPM);
    }
    ASSERT_EQ(blocks.block_depth, 100);
    // The counts are set directly instead of opening billions of blocks. IF BASIC raises
    // excess_depth to beyond + 1 while excess_active stays at beyond, and that inequality comments
    // ld a,1.
    blocks.excess_depth = beyond;
    blocks.excess_active = beyond;
    const std::pair<const char*, Fate> lines[] = {{"IF BASIC", Fate::COMMENTED}, {"ld a,1", Fate::COMMENTED},
        {"ENDIF", Fate::COMMENTED}, {"ld b,2", Fate::WRITTEN}, {"ENDIF", Fate::WRITTEN}, {"ld c,3", Fate::WRITTEN}};
    for (const auto& [line, fate] : lines) {
      EXPECT_EQ(toolset::sorn::decide_piece(blocks, std::string(line) + "\n", CPM).fate, fate) << beyond << " " << line;
    }
    // The last ENDIF closes one of the preset excess blocks, which leaves both counts at beyond -
    // 1.
    EXPECT_EQ(blocks.excess_depth, beyond - 1) << beyond;
    EXPECT_EQ(blocks.excess_active, beyond - 1) << beyond;
  }
}

}  // namespace
