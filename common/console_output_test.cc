#include "console_output.h"

#include <gtest/gtest.h>

#include "common_messages.h"
#include "console.h"
#include "expected_texts.h"
#include "message_language.h"
#include "testing_support.h"

namespace {

using namespace toolset;

const std::string SAMPLE_UTF8 = "-s の開始番地指定値が0より小さい。";
const std::string SAMPLE_SHIFT_JIS = sjis(SAMPLE_UTF8);
const MessagePair sample = {"-s wrong. start adress < 0.", SAMPLE_SHIFT_JIS.c_str(), SAMPLE_UTF8.c_str()};
const ToolIdentity quilmore = {"quilmore", "1.1"};

class ConsoleOutputTest : public ::testing::Test {
 protected:
  std::string out() { return console_.out(); }
  // What standard error holds once the program is done.
  std::string err() { return console_.err(); }
  CapturedConsole console_;
};

TEST_F(ConsoleOutputTest, ErrorPrintersEndWithOneLineFeedAndABellOnStandardError) {
  MessageLanguage language(ROMANIZED_BY_DEFAULT);
  print_error(sample);
  print_error_arg({"Invalid option '%.5s'", "", ""}, "prog.hex");
  EXPECT_EQ(err(), "-s wrong. start adress < 0.\r\n\aInvalid option 'prog.'\r\n\a");
  EXPECT_EQ(out(), "");
}

TEST_F(ConsoleOutputTest, PairsAreResolvedWithTheSwitchAtTheMomentOfPrinting) {
  MessageLanguage language(ROMANIZED_BY_DEFAULT);
  language.select('N');
  print_error(sample);
  // A file is no terminal: the Japanese text goes in Shift-JIS.
  EXPECT_EQ(err(), SAMPLE_SHIFT_JIS + "\r\n\a");
}

TEST_F(ConsoleOutputTest, LanguageHelpLinesMarkTheBuildDefault) {
  std::string expected;
  for (int build_default : {JAPANESE_BY_DEFAULT, ROMANIZED_BY_DEFAULT}) {
    for (int romanized : {1, 0}) {
      MessageLanguage language(build_default);
      language.select(romanized ? 'A' : 'N');
      print_language_help();
      expected += crlf(sjis(language_help_lines(build_default != 0, romanized != 0)));
    }
  }
  EXPECT_EQ(out(), expected);
}

TEST_F(ConsoleOutputTest, VersionBannerIsOneLineAfterAnEmptyLine) {
  print_version_banner(quilmore);
  EXPECT_EQ(out(), crlf(version_banner("quilmore")));
}

TEST_F(ConsoleOutputTest, WorkBannerIsTwoLinesOnStandardError) {
  print_work_banner({"fennawick", "1.0"});
  EXPECT_EQ(err(), crlf(work_banner("fennawick")));
  EXPECT_EQ(out(), "");
}

TEST(SelectLanguage, OnlyAAndNSwitch) {
  MessageLanguage language(JAPANESE_BY_DEFAULT);
  EXPECT_EQ(select_language('A'), 0);
  EXPECT_EQ(romanized_messages, 1);
  for (char other : {'a', 'n', 'x', '\0', 's'}) {
    EXPECT_EQ(select_language(other), -1);
    EXPECT_EQ(romanized_messages, 1);
  }
  EXPECT_EQ(select_language('N'), 0);
  EXPECT_EQ(romanized_messages, 0);
}

TEST(CommonMessages, EveryJapaneseTextComesInShiftJisAndInUtf8) {
#define MESSAGE(pair, ...) expect_message_pair(#pair, pair.romanized, pair.japanese, pair.japanese_utf8);
#include "common_messages_texts.inc"
#undef MESSAGE
}

}  // namespace
