/*
 * Tests the output step with a captured console and a temporary folder: a successful run, a file
 * that cannot be created, a negative length and a device that rejects writes.
 */
#include "output_step.h"

#include <gtest/gtest.h>

#include <string>

#include "captured_streams.h"
#include "console.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "text_bytes.h"

namespace {

using namespace toolset;

const ToolIdentity TOOL = {"quilmore", "1.1"};
const std::string CANNOT_OPEN_UTF8 = "ファイルが開けません。[%s]\n";
const std::string CANNOT_OPEN_SHIFT_JIS = sjis(CANNOT_OPEN_UTF8);
// The text carries its own line feed and ending NONE, so each failure line ends with exactly one
// \r\n.
const Message<const char*> CANNOT_OPEN = {
    "file cannot open[%s]\n", CANNOT_OPEN_SHIFT_JIS.c_str(), CANNOT_OPEN_UTF8.c_str(), TextEnding::NONE};
const std::string WORK_BANNER = crlf(::work_banner("quilmore"));
constexpr Language STEP_LANGUAGE = language_by_default(true);

class OutputStepTest : public ::testing::Test {
 protected:
  std::string out() { return console_.out(); }
  std::string name() const { return folder_.file("out.bin"); }
  CapturedConsole console_;
  TemporaryFolder folder_;
  OutputStep step_;
};

TEST_F(OutputStepTest, WritesThePiecesInOrderThenReportsTheName) {
  const std::string output = name();
  ASSERT_EQ(start_output(step_, output.c_str(), "in.hex", STEP_LANGUAGE, CANNOT_OPEN, TOOL), 0);
  EXPECT_EQ(write_output_bytes(step_, "\xFE\x01", 2), 0);
  // A zero-length write succeeds and adds nothing between the other pieces.
  EXPECT_EQ(write_output_bytes(step_, "", 0), 0);
  EXPECT_EQ(write_output_bytes(step_, "abc", 3), 0);
  EXPECT_EQ(complete_output(step_), 0);
  EXPECT_EQ(read_file(output),
      "\xFE\x01"
      "abc");
  EXPECT_EQ(out(), "output [" + output + "]\r\n");
  EXPECT_EQ(console_.err(), WORK_BANNER);
}

TEST_F(OutputStepTest, AnOutputThatCannotBeCreatedIsNamedWithTheToolsMessageInTheLanguageAndNoBanner) {
  // The subfolder does not exist, so creation fails and no banner is written.
  const std::string output = folder_.file("missing/out.bin");
  EXPECT_EQ(start_output(step_, output.c_str(), "in.hex", STEP_LANGUAGE, CANNOT_OPEN, TOOL), -1);
  // The same failure in Japanese names the file in Shift-JIS, since the captured stream shows no
  // UTF-8.
  EXPECT_EQ(start_output(step_, output.c_str(), "in.hex", language_by_default(false), CANNOT_OPEN, TOOL), -1);
  EXPECT_EQ(out(), "");
  EXPECT_EQ(
      console_.err(), "file cannot open[" + output + "]\r\n" + sjis("ファイルが開けません。[" + output + "]") + "\r\n");
}

TEST_F(OutputStepTest, ANegativeLengthFailsAtOnceAndMakesNoFile) {
  const std::string output = name();
  ASSERT_EQ(start_output(step_, output.c_str(), "in.hex", STEP_LANGUAGE, CANNOT_OPEN, TOOL), 0);
  // The negative length is refused before any write, and abandoning the output leaves no file
  // behind.
  EXPECT_EQ(write_output_bytes(step_, "abc", -65534), -1);
  EXPECT_FALSE(file_exists(output));
  EXPECT_EQ(out(), "") << "no name reported: the tool reports the failure";
  EXPECT_EQ(console_.err(), WORK_BANNER);
}

TEST_F(OutputStepTest, AFailedWriteIsLeftToTheTool) {
  // Where /dev/full exists, opening succeeds but every write fails, so the step returns -1 and the
  // name is never reported.
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ASSERT_EQ(start_output(step_, "/dev/full", "in.hex", STEP_LANGUAGE, CANNOT_OPEN, TOOL), 0);
  EXPECT_EQ(write_output_bytes(step_, "abc", 3), -1);
  EXPECT_EQ(out(), "");
  EXPECT_EQ(console_.err(), WORK_BANNER);
}

}  // namespace
