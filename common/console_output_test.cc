#include "console_output.h"

#include <gtest/gtest.h>

#include "common_messages.h"
#include "console.h"
#include "testing_support.h"

namespace {

using namespace toolset;

const std::string SAMPLE_UTF8 = "-s の開始番地指定値が0より小さい。";
const std::string SAMPLE_SHIFT_JIS = sjis(SAMPLE_UTF8);
const MessagePair sample = {"-s wrong. start adress < 0.", SAMPLE_SHIFT_JIS.c_str(), SAMPLE_UTF8.c_str()};
const ToolIdentity quilmore = {"quilmore", "1.1"};

class ConsoleOutputTest : public ::testing::Test {
 protected:
  std::string out() {
    console_finish();
    return streams_.out();
  }
  CapturedStreams streams_;
};

TEST_F(ConsoleOutputTest, ErrorPrintersEndWithOneLineFeedAndABellOnStandardError) {
  start_language(1);
  print_error(sample);
  print_error_arg({"Invalid option '%.5s'", "", ""}, "prog.hex");
  EXPECT_EQ(streams_.err(), "-s wrong. start adress < 0.\r\n\aInvalid option 'prog.'\r\n\a");
  EXPECT_EQ(out(), "");
}

TEST_F(ConsoleOutputTest, PairsAreResolvedWithTheSwitchAtTheMomentOfPrinting) {
  start_language(1);
  romanized_messages = 0;
  print_error(sample);
  // A file is no terminal: the Japanese text goes in Shift-JIS.
  EXPECT_EQ(streams_.err(), SAMPLE_SHIFT_JIS + "\r\n\a");
}

struct HelpCase {
  int build_default;
  int romanized;
  const char* lines;  // UTF-8
};

TEST_F(ConsoleOutputTest, LanguageHelpLinesMarkTheBuildDefault) {
  const HelpCase cases[] = {
      {0, 1, "     -A  romanized character message\n     -N  Japanese message(default)\n"},
      {0, 0,
       "     -A  エラーや説明等のメッセージをローマ字で出力する。\n"
       "     -N  エラーや説明等のメッセージを全角で出力する。(デフォルト)\n"},
      {1, 1, "     -A  romanized character message(default)\n     -N  Japanese message\n"},
      {1, 0,
       "     -A  エラーや説明等のメッセージをローマ字で出力する。(デフォルト)\n"
       "     -N  エラーや説明等のメッセージを全角で出力する。\n"},
  };
  std::string expected;
  for (const HelpCase& c : cases) {
    start_language(c.build_default);
    romanized_messages = c.romanized;
    print_language_help();
    expected += crlf(sjis(c.lines));
  }
  EXPECT_EQ(out(), expected);
}

TEST_F(ConsoleOutputTest, VersionBannerIsOneLineAfterAnEmptyLine) {
  print_version_banner(quilmore);
  EXPECT_EQ(out(), "\r\n     tov quilmore ver 1.1 for Windows by the tov MSX toolset developers\r\n");
}

TEST_F(ConsoleOutputTest, WorkBannerIsTwoLinesOnStandardError) {
  print_work_banner({"fennawick", "1.0"});
  EXPECT_EQ(streams_.err(), "\ttov fennawick   ver1.0   for Windows\r\n\t\t\tby the tov MSX toolset developers\r\n");
  EXPECT_EQ(out(), "");
}

TEST(CommonMessages, EveryJapaneseTextComesInShiftJisAndInUtf8) {
#define MESSAGE(pair, ...) expect_message_pair(#pair, pair.romanized, pair.japanese, pair.japanese_utf8);
#include "common_messages_texts.inc"
#undef MESSAGE
}

}  // namespace
