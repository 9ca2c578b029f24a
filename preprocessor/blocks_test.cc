#include "blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"
#include "testing_support.h"

namespace {

const std::string P = ";Comment out by sorn: ";

struct Processed {
  std::string out;
  std::string err;
};

// Runs the processor over the lines (each given without its line feed) for one target and
// returns what it wrote, with CR LF turned back into LF for readability.
Processed process(const std::vector<std::string>& lines, bool basic_target) {
  CapturedStreams streams;
  reset_blocks();
  std::uint32_t number = 0;
  for (const std::string& line : lines) {
    std::string piece = line + "\n";
    process_line(piece, basic_target, ++number);
  }
  console_finish();
  auto lf = [](std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  };
  return {lf(streams.out()), lf(streams.err())};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const bool CPM = false;
const bool BASIC = true;

TEST(ProcessLine, FollowsTheWorkedExampleForBothTargets) {
  std::vector<std::string> source = {"org 100h", "IF CPM",  "ld c,9", "IF NOT BASIC", "call 5", "ENDIF", "ENDIF",
                                     "IF BASIC", "IF DEBUG", "ld a,1", "ENDIF",        "ENDIF",  "END"};
  std::vector<std::string> for_cpm = {"org 100h",      "IF CPM",        "ld c,9",      "IF NOT BASIC", "call 5",
                                      "ENDIF",         "ENDIF",         P + "IF BASIC", P + "IF DEBUG", P + "ld a,1",
                                      P + "ENDIF",     P + "ENDIF",     "END"};
  std::vector<std::string> for_basic = {"org 100h",  P + "IF CPM", P + "ld c,9", P + "IF NOT BASIC", P + "call 5",
                                        P + "ENDIF", P + "ENDIF",  "IF BASIC",   "IF DEBUG",         "ld a,1",
                                        "ENDIF",     "ENDIF",      "END"};
  EXPECT_EQ(process(source, CPM).out, joined(for_cpm));
  EXPECT_EQ(process(source, BASIC).out, joined(for_basic));
  EXPECT_EQ(process(source, CPM).err, "");
  EXPECT_EQ(block_depth, 0);
}

TEST(ProcessLine, WarnsAboutUnbalancedBlocksInTheWorkedOrder) {
  Processed run = process({"ENDIF", "IF", "IF NOT", "IF BASIC", "END", "nop"}, CPM);
  EXPECT_EQ(run.out, joined({"IF", "IF NOT", P + "IF BASIC", "END", P + "nop"}));
  EXPECT_EQ(run.err,
            ";Warning: line 1   \"ENDIF\" not found \"IF\".\n"
            ";Warning: line 2 :  \"IF\" no argument.\n"
            ";Warning: line 3   \"IF NOT\" no argument.\n"
            ";Warning: \"END\" command line 5   \"ENDIF\" not found \"IF\".\n");
  EXPECT_EQ(block_depth, 3);
}

struct Decision {
  const char* if_line;
  bool active_for_cpm;
  bool active_for_basic;
};

class IfDecision : public ::testing::TestWithParam<Decision> {};

// Each IF line opens a block holding one ordinary line; both are written, or both commented.
TEST_P(IfDecision, OpensABlockActiveOnlyWhereItsConditionHolds) {
  const Decision& d = GetParam();
  for (bool basic : {CPM, BASIC}) {
    bool active = basic ? d.active_for_basic : d.active_for_cpm;
    std::string prefix = active ? "" : P;
    EXPECT_EQ(process({d.if_line, "nop", "ENDIF"}, basic).out,
              joined({prefix + d.if_line, prefix + "nop", prefix + "ENDIF"}))
        << (basic ? "-basic" : "-cpm");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, IfDecision,
    ::testing::Values(Decision{"IF CPM", true, false}, Decision{"IF BASIC", false, true},
                      Decision{"IF NOT CPM", false, true}, Decision{"IF NOT BASIC", true, false},
                      Decision{"  if cpm", true, false}, Decision{"If Not Cpm", false, true},
                      Decision{"\tIF\tBASIC\t; for MSX-BASIC", false, true}, Decision{"IF CPM ; for CP/M", true, false},
                      Decision{"IF CPM=1", true, true}, Decision{"IF DEBUG", true, true},
                      Decision{"IF NOT DEBUG", true, true}, Decision{"IF NOT NOT CPM", true, true},
                      Decision{"IF NOTCPM", true, true}, Decision{"IF   ", true, true}, Decision{"IF NOT  ", true, true},
                      Decision{"IF CPMX", true, true}));

TEST(ProcessLine, IfOrIfNotFollowedOnlyByBlanksGetsNoWarning) {
  EXPECT_EQ(process({"IF ", "ENDIF", "IF NOT \t", "ENDIF"}, CPM).err, "");
}

TEST(ProcessLine, LinesThatOnlyLookLikeKeywordsAreOrdinary) {
  std::vector<std::string> source = {"IF BASIC", "IFDEF X", "label: IF CPM", "ENDIF;comment", "ENDM", "ENDX", "ENDIF"};
  std::vector<std::string> expected;
  for (const std::string& line : source) expected.push_back(P + line);
  EXPECT_EQ(process(source, CPM).out, joined(expected)) << "only IF BASIC and the last ENDIF open and close a block";
  EXPECT_EQ(block_depth, 0);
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

TEST(ProcessLine, EndAtTheOutermostLevelHasNoWarningAndEndsNothing) {
  Processed run = process({"END", "IF BASIC", "nop", "ENDIF", "end"}, CPM);
  EXPECT_EQ(run.out, joined({"END", P + "IF BASIC", P + "nop", P + "ENDIF", "end"}));
  EXPECT_EQ(run.err, "");
}

TEST(ProcessLine, AStrayEndifIsLeftOutAndDisturbsNothingAfterIt) {
  Processed run = process({"ENDIF", "IF BASIC", "nop", "ENDIF", "ret"}, CPM);
  EXPECT_EQ(run.out, joined({P + "IF BASIC", P + "nop", P + "ENDIF", "ret"}));
  EXPECT_EQ(run.err, ";Warning: line 1   \"ENDIF\" not found \"IF\".\n");
}

TEST(ProcessLine, APieceWithoutLineFeedIsWrittenWithoutOne) {
  CapturedStreams streams;
  reset_blocks();
  process_line("IF BASIC\n", CPM, 1);
  process_line("ld a,%1", CPM, 2);
  console_finish();
  EXPECT_EQ(streams.out(), P + "IF BASIC\r\n" + P + "ld a,%1");
}

// Nesting `depth` blocks of the given kind, a line, and their ENDIFs.
std::vector<std::string> nested(int depth, const std::string& if_line) {
  std::vector<std::string> lines(depth, if_line);
  lines.push_back("nop");
  lines.insert(lines.end(), depth, "ENDIF");
  return lines;
}

TEST(ProcessLine, AHundredNestedBlocksAreLikeAnyOtherDepth) {
  Processed run = process(nested(100, "IF CPM"), CPM);
  EXPECT_EQ(run.out, joined(nested(100, "IF CPM")));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(block_depth, 0);
}

TEST(ProcessLine, BlocksBeyondAHundredAreWarnedAboutAndStillNestCorrectly) {
  std::vector<std::string> source = nested(100, "IF CPM");
  // Inside the hundredth block: an active block, then a commented one, then a line after both.
  source.insert(source.begin() + 100, {"IF CPM", "IF BASIC", "ld a,1", "ENDIF", "ld b,2", "ENDIF", "ld c,3"});
  source.push_back("ld d,4");
  std::vector<std::string> expected = source;
  expected[101] = P + "IF BASIC";
  expected[102] = P + "ld a,1";
  expected[103] = P + "ENDIF";
  Processed run = process(source, CPM);
  EXPECT_EQ(run.out, joined(expected));
  EXPECT_EQ(run.err,
            ";Warning: line 101   \"IF\" nested deeper than 100 blocks.\n"
            ";Warning: line 102   \"IF\" nested deeper than 100 blocks.\n");
  EXPECT_EQ(block_depth, 0);
  EXPECT_EQ(excess_depth, 0);
}

TEST(ProcessLine, BlocksBeyondAHundredInsideACommentedBlockStayCommented) {
  std::vector<std::string> source = nested(99, "IF CPM");
  source.insert(source.begin() + 99, {"IF BASIC", "IF CPM", "ld a,1", "ENDIF", "ENDIF"});
  std::vector<std::string> expected = source;
  for (int i = 99; i < 104; ++i) expected[i] = P + expected[i];
  EXPECT_EQ(process(source, CPM).out, joined(expected));
}

}  // namespace
