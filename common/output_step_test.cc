#include "output_step.h"

#include <gtest/gtest.h>

#include <string>

#include "console.h"
#include "expected_texts.h"
#include "message_language.h"
#include "testing_support.h"

namespace {

using namespace toolset;

const ToolIdentity TOOL = {"quilmore", "1.1"};
const MessagePair CANNOT_OPEN = {"file cannot open[%s]\n", "", ""};
const std::string FAILED_UTF8 = "エラー: 書き込み失敗。[%s]\n";
const std::string FAILED_SHIFT_JIS = sjis(FAILED_UTF8);
const MessagePair FAILED = {"Error: write failed[%s]\n", FAILED_SHIFT_JIS.c_str(), FAILED_UTF8.c_str()};
const MessagePair FAILED_ONE_LANGUAGE = single_text("Error: can't write data[%s] \n");
const std::string WORK_BANNER = crlf(work_banner("quilmore"));

class OutputStepTest : public ::testing::Test {
 protected:
  std::string out() { return console_.out(); }
  std::string name() const { return folder_.file("out.bin"); }
  MessageLanguage language_{ROMANIZED_BY_DEFAULT};
  CapturedConsole console_;
  TemporaryFolder folder_;
  OutputStep step_;
};

TEST_F(OutputStepTest, WritesThePiecesInOrderThenReportsTheName) {
  const std::string output = name();
  ASSERT_EQ(start_output(&step_, output.c_str(), "in.hex", CANNOT_OPEN, TOOL), 0);
  EXPECT_EQ(write_output_bytes(&step_, "\xFE\x01", 2, {STANDARD_ERROR, FAILED}), 0);
  EXPECT_EQ(write_output_bytes(&step_, "", 0, {STANDARD_ERROR, FAILED}), 0);
  EXPECT_EQ(write_output_bytes(&step_, "abc", 3, {STANDARD_ERROR, FAILED}), 0);
  EXPECT_EQ(complete_output(&step_, {STANDARD_ERROR, FAILED}), 0);
  EXPECT_EQ(read_file(output),
      "\xFE\x01"
      "abc");
  EXPECT_EQ(out(), "output [" + output + "]\r\n");
  EXPECT_EQ(console_.err(), WORK_BANNER);
}

TEST_F(OutputStepTest, AnOutputThatCannotBeCreatedIsNamedWithTheToolsMessageAndNoBanner) {
  const std::string output = folder_.file("missing/out.bin");
  EXPECT_EQ(start_output(&step_, output.c_str(), "in.hex", CANNOT_OPEN, TOOL), -1);
  EXPECT_EQ(out(), "");
  EXPECT_EQ(console_.err(), "file cannot open[" + output + "]\r\n");
}

TEST_F(OutputStepTest, ANegativeLengthFailsAtOnceAndMakesNoFile) {
  const std::string output = name();
  ASSERT_EQ(start_output(&step_, output.c_str(), "in.hex", CANNOT_OPEN, TOOL), 0);
  EXPECT_EQ(write_output_bytes(&step_, "abc", -65534, {STANDARD_OUTPUT, FAILED_ONE_LANGUAGE}), -1);
  EXPECT_FALSE(file_exists(output));
  EXPECT_EQ(out(), "Error: can't write data[" + output + "] \r\n") << "no name reported";
  EXPECT_EQ(console_.err(), WORK_BANNER);
}

TEST_F(OutputStepTest, AFailedWriteIsReportedOnTheToolsStreamInTheLanguageInForce) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (int romanized : {1, 0}) {
    language_.select(romanized ? 'A' : 'N');
    ASSERT_EQ(start_output(&step_, "/dev/full", "in.hex", CANNOT_OPEN, TOOL), 0);
    EXPECT_EQ(write_output_bytes(&step_, "abc", 3, {STANDARD_ERROR, FAILED}), -1);
  }
  ASSERT_EQ(start_output(&step_, "/dev/full", "in.hex", CANNOT_OPEN, TOOL), 0);
  EXPECT_EQ(write_output_bytes(&step_, "abc", 3, {STANDARD_OUTPUT, FAILED_ONE_LANGUAGE}), -1);
  EXPECT_EQ(out(), "Error: can't write data[/dev/full] \r\n");
  EXPECT_EQ(console_.err(), WORK_BANNER + "Error: write failed[/dev/full]\r\n" + WORK_BANNER +
                                sjis("エラー: 書き込み失敗。[/dev/full]") + "\r\n" + WORK_BANNER);
}

}  // namespace
