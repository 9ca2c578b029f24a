/*
 * Tests message printing against a captured console: how each ending follows its text, how pairs
 * resolve by language and stream, how refusals and the shared help and banner lines come out, and
 * which letters select_language accepts.
 */
#include "console_output.h"

#include <gtest/gtest.h>

#include "captured_streams.h"
#include "command_line.h"
#include "common_messages.h"
#include "console.h"
#include "expected_texts.h"
#include "message_pairs.h"
#include "text_bytes.h"

namespace {

using namespace toolset;

const std::string SAMPLE_UTF8 = "-s の開始番地指定値が0より小さい。";
// sjis gives the Shift-JIS bytes of the UTF-8 sample, the form expected when the stream shows no
// UTF-8.
const std::string SAMPLE_SHIFT_JIS = sjis(SAMPLE_UTF8);
const Message<> SAMPLE = {
    "-s wrong. start adress < 0.", SAMPLE_SHIFT_JIS.c_str(), SAMPLE_UTF8.c_str(), TextEnding::LINE_FEED_AND_BELL};
// The %.5s conversion keeps five characters, so "prog.hex" prints as "prog.".
const Message<const char*> NOT_AN_OPTION = {"Invalid option '%.5s'", "", "", TextEnding::LINE_FEED_AND_BELL};
const Text<const char*> SORN_ERROR = {"Error: file can't open[%s]", TextEnding::BELL_AND_LINE_FEED};
const Text<> BELL_ALONE = {"", TextEnding::BELL};
const Text<char> LETTER = {"Invalid option '-%c'", TextEnding::NONE};
const ToolIdentity quilmore = {"quilmore", "1.1"};

constexpr Language ROMANIZED = language_by_default(true);
constexpr Language JAPANESE = language_by_default(false);

class ConsoleOutputTest : public ::testing::Test {
 protected:
  // What standard output holds once the program is done, with each line feed appearing as \r\n.
  std::string out() { return console_.out(); }
  // What standard error holds once the program is done.
  std::string err() { return console_.err(); }
  CapturedConsole console_;
};

TEST_F(ConsoleOutputTest, EachEndingIsWrittenAfterTheTextOneWay) {
  print(STANDARD_ERROR, ROMANIZED, SAMPLE);
  print(STANDARD_ERROR, ROMANIZED, NOT_AN_OPTION, "prog.hex");
  print(STANDARD_ERROR, SORN_ERROR, "a.asm");
  print(STANDARD_ERROR, LETTER, 'x');
  print(STANDARD_ERROR, BELL_ALONE);
  // Traced: LINE_FEED_AND_BELL adds "\r\n\a", BELL_AND_LINE_FEED adds "\a\r\n", LETTER's NONE adds
  // nothing, and the final \a comes from BELL_ALONE.
  EXPECT_EQ(err(),
      "-s wrong. start adress < 0.\r\n\aInvalid option 'prog.'\r\n\aError: file can't open[a.asm]\a\r\n"
      "Invalid option '-x'\a");
  EXPECT_EQ(out(), "");
}

TEST_F(ConsoleOutputTest, PairsAreResolvedWithTheLanguageTheyAreGiven) {
  print(STANDARD_ERROR, JAPANESE, SAMPLE);
  // A file is no terminal: the Japanese text goes in Shift-JIS.
  EXPECT_EQ(err(), SAMPLE_SHIFT_JIS + "\r\n\a");
}

TEST_F(ConsoleOutputTest, ATextWithoutArgumentsIsWrittenAsItStands) {
  // Without arguments the text goes through console_write, not a format, so %% and %s stay
  // literal.
  print(STANDARD_OUTPUT, Text<>{"100%% and %s\n", TextEnding::NONE});
  EXPECT_EQ(out(), "100%% and %s\r\n");
}

// A refusal holds a pair, written in the language, or a text in one form, written as it is in
// either language.
TEST_F(ConsoleOutputTest, ARefusalIsPrintedOnStandardErrorOnlyWhenThereIsOne) {
  // An empty Refusal holds monostate and prints nothing.
  print_refusal(ROMANIZED, Refusal{});
  print_refusal(ROMANIZED, Said<const char*>{&NOT_AN_OPTION, {"prog.hex"}});
  print_refusal(JAPANESE, Said<>{&SAMPLE, {}});
  // A Text ignores the language, so JAPANESE still writes the ASCII error.
  print_refusal(JAPANESE, Said<const char*>{&SORN_ERROR, {"b.asm"}});
  print_refusal(ROMANIZED, Said<char>{&LETTER, {'y'}});
  EXPECT_EQ(err(), "Invalid option 'prog.'\r\n\a" + SAMPLE_SHIFT_JIS + "\r\n\aError: file can't open[b.asm]\a\r\n" +
                       "Invalid option '-y'");
  EXPECT_EQ(out(), "");
}

TEST_F(ConsoleOutputTest, LanguageHelpLinesMarkTheBuildDefault) {
  std::string expected;
  // Four cases: each build default with each selected language, each call adding two help lines.
  for (bool romanized_default : {false, true}) {
    for (bool romanized : {true, false}) {
      print_language_help(Language{romanized, romanized_default});
      expected += crlf(sjis(language_help_lines(romanized_default, romanized)));
    }
  }
  EXPECT_EQ(out(), expected);
}

TEST_F(ConsoleOutputTest, VersionBannerIsOneLineAfterAnEmptyLine) {
  print_version_banner(quilmore);
  EXPECT_EQ(out(), crlf(::version_banner("quilmore")));
}

TEST_F(ConsoleOutputTest, WorkBannerIsTwoLinesOnStandardError) {
  print_work_banner({"fennawick", "1.0"});
  EXPECT_EQ(err(), crlf(::work_banner("fennawick")));
  EXPECT_EQ(out(), "");
}

TEST(SelectLanguage, OnlyAAndNSwitch) {
  Language language = JAPANESE;
  EXPECT_TRUE(select_language(language, 'A'));
  EXPECT_TRUE(language.romanized);
  // Lower-case letters and any other character return false and leave the choice as it was.
  for (char other : {'a', 'n', 'x', '\0', 's'}) {
    EXPECT_FALSE(select_language(language, other));
    EXPECT_TRUE(language.romanized);
  }
  EXPECT_TRUE(select_language(language, 'N'));
  EXPECT_FALSE(language.romanized);
  EXPECT_FALSE(language.romanized_by_default) << "the build's default stays";
}

TEST(CommonMessages, EveryJapaneseTextComesInShiftJisAndInUtf8) {
// every_message_pair.inc supplies the test body for the table named by MESSAGE_TABLE.
#define MESSAGE_TABLE "common_messages_texts.inc"
#include "every_message_pair.inc"
}

}  // namespace
