// The console bytes that most tests expect, held to bytes written out by hand: a fault here would
// quietly change what they check.
#include "text_bytes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using std::string_literals::operator""s;

TEST(ExpectedConsoleBytes, EveryLineFeedBecomesCrLfAndNothingElseChanges) {
  EXPECT_EQ(crlf("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(crlf("\n\n"), "\r\n\r\n");
  EXPECT_EQ(crlf("\r\n\rx"), "\r\r\n\rx") << "a CR of the text stays";
  EXPECT_EQ(crlf("\0\n\0"s), "\0\r\n\0"s);
  EXPECT_EQ(crlf(""), "");
}

TEST(ExpectedConsoleBytes, ShiftJisIsThatOfCodePage932) {
  EXPECT_EQ(sjis("表"), "\x95\x5C") << "a second byte 5CH";
  EXPECT_EQ(sjis("～"), "\x81\x60") << "the full-width tilde, which plain Shift-JIS lacks";
  EXPECT_EQ(sjis("ｱ"), "\xB1") << "a half-width katakana, in one byte";
  EXPECT_EQ(sjis("-s\n"), "-s\n");
  EXPECT_THROW(sjis("\xF0\x9F\x98\x80"), std::runtime_error) << "a character that code page 932 lacks";
}

TEST(ExpectedConsoleBytes, AreUtf8OnlyOnATerminalThatShowsIt) {
  EXPECT_EQ(console_text("表\n", true), "表\r\n");
  EXPECT_EQ(console_text("表\n", false), "\x95\x5C\r\n");
}

}  // namespace
