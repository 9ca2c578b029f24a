// The check that the message tests apply to every pair of the programs' tables: it must fail on
// each fault of a pair, or those tests pass whatever the build generated.
#include "message_pairs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// 表示 in UTF-8 and in Shift-JIS.
constexpr char SHOWN_UTF8[] = "\xE8\xA1\xA8\xE7\xA4\xBA";
constexpr char SHOWN_SHIFT_JIS[] = "\x95\x5C\x8E\xA6";

TEST(MessagePairs, PassASoundPair) { expect_message_pair("sound", "hyouji", SHOWN_SHIFT_JIS, SHOWN_UTF8); }

TEST(MessagePairs, FailAShiftJisFormThatIsNotTheUtf8One) {
  EXPECT_NONFATAL_FAILURE(expect_message_pair("cut_short", "hyouji", "\x95\x5C", SHOWN_UTF8), "cut_short");
  EXPECT_NONFATAL_FAILURE(expect_message_pair("utf8_for_both", "hyouji", SHOWN_UTF8, SHOWN_UTF8), "utf8_for_both");
}

TEST(MessagePairs, FailARomanizedTextBeyondAscii) {
  EXPECT_NONFATAL_FAILURE(expect_message_pair("accented", "hy\xC5\x8Dji", SHOWN_SHIFT_JIS, SHOWN_UTF8), "accented");
}

TEST(MessagePairs, FailAJapaneseTextOfAsciiAlone) {
  EXPECT_NONFATAL_FAILURE(
      expect_message_pair("japanese_unwritten", "hyouji", "hyouji", "hyouji"), "japanese_unwritten");
}

}  // namespace
