#include "console.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "captured_streams.h"
#include "conversions.h"
#include "text_bytes.h"

using namespace toolset::platform;

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override { console_finish(); }
  // What standard error holds once the program is done.
  std::string finished_err() {
    console_finish();
    return streams_.err();
  }
  CapturedStreams streams_;
};

TEST_F(ConsoleTest, LineFeedsBecomeCarriageReturnLineFeedAndOtherBytesPass) {
  console_write(STANDARD_OUTPUT, std::string_view("a\nb\0c\x1A\xFF\n\n", 9));
  EXPECT_EQ(console_finish(), 0);
  EXPECT_EQ(streams_.out(), std::string("a\r\nb\0c\x1A\xFF\r\n\r\n", 12));
}

// Line feeds are translated a block of 16 bytes at a time where the processor can, then a word
// of eight: texts of every length up to four blocks and a half, made of line feeds and of bytes
// one bit away from one (0BH, 8AH, 0EH, 2AH) or NUL, in random order. Each line feed, and
// nothing else, becomes CR LF, on both streams, and in a text long enough to be written in
// several parts as well.
TEST_F(ConsoleTest, EveryLineFeedOfABlockAndNothingElseBecomesCarriageReturnLineFeed) {
  const char bytes[] = {'\n', '\n', '\x0B', '\x8A', '\x0E', '\x2A', '\0', 'a'};
  std::mt19937 random(12);
  std::string expected_out, expected_err;
  for (std::size_t length = 0; length <= 72; ++length) {
    for (int variant = 0; variant < 40; ++variant) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i) text += bytes[random() % sizeof bytes];
      console_write(STANDARD_OUTPUT, text);
      console_write(STANDARD_ERROR, text);
      expected_out += crlf(text);
      expected_err += crlf(text);
    }
  }
  std::string long_text;
  for (int i = 0; i < 200000; ++i) long_text += bytes[random() % sizeof bytes];
  console_write(STANDARD_OUTPUT, long_text);
  console_write(STANDARD_ERROR, long_text);
  EXPECT_EQ(console_finish(), 0);
  EXPECT_TRUE(streams_.out() == expected_out + crlf(long_text));
  EXPECT_TRUE(streams_.err() == expected_err + crlf(long_text));
}

TEST_F(ConsoleTest, StandardErrorIsWrittenAtEachLineEndAndRedirectedStandardOutputAtTheEnd) {
  console_print(STANDARD_OUTPUT, "report\n");
  console_print(STANDARD_ERROR, "warning\n");
  EXPECT_EQ(streams_.err(), "warning\r\n");
  EXPECT_EQ(streams_.out(), "");
  console_finish();
  EXPECT_EQ(streams_.out(), "report\r\n");
}

// Standard error goes out a line at a time wherever it leads: the parts of a line are held until
// it ends, and what is held goes out before any text for standard output, and at the end.
TEST_F(ConsoleTest, StandardErrorHoldsALineUntilItEndsOrStandardOutputGetsText) {
  console_print(STANDARD_ERROR, "Error: file can't open[%s]", "a.asm");
  EXPECT_EQ(streams_.err(), "");
  console_print(STANDARD_ERROR, "%c\n%c", 7, 7);
  EXPECT_EQ(streams_.err(), "Error: file can't open[a.asm]\a\r\n");
  console_write(STANDARD_OUTPUT, "report\n");
  EXPECT_EQ(streams_.err(), "Error: file can't open[a.asm]\a\r\n\a") << "before standard output's text";
  console_write(STANDARD_ERROR, "no line feed");
  EXPECT_EQ(console_finish(), 0);
  EXPECT_EQ(streams_.err(), "Error: file can't open[a.asm]\a\r\n\ano line feed");
  EXPECT_EQ(streams_.out(), "report\r\n");
}

// Both streams into one file (> file 2>&1): standard error's text comes where it was written,
// ahead of what standard output holds until the end, parts of lines included.
TEST_F(ConsoleTest, OneFileForBothStreamsGetsTheirTextInTheSameOrder) {
  streams_.join_output_to_error();
  console_print(STANDARD_OUTPUT, "report ");
  console_print(STANDARD_ERROR, "Error [%s]", "x");
  console_print(STANDARD_OUTPUT, "line\n");
  console_print(STANDARD_ERROR, "\n%c", 7);
  console_write(STANDARD_OUTPUT, "help");
  console_write(STANDARD_ERROR, "warning\n");
  EXPECT_EQ(console_finish(), 0);
  EXPECT_EQ(streams_.err(), "Error [x]\r\n\awarning\r\nreport line\r\nhelp");
}

// n line feeds and a letter for every n that brings the buffer of standard error near its end
// and past it, and that of standard output, which is a file here: the text doubles in the
// buffer, and nothing may be written past its end (the sanitizer build catches any byte that is).
TEST_F(ConsoleTest, LineFeedsThatFillABufferToItsEndPassWhole) {
  std::string expected_err;
  for (std::size_t count = CONSOLE_ERROR_BUFFER_SIZE / 2 - 64; count <= CONSOLE_ERROR_BUFFER_SIZE / 2 + 24; ++count) {
    std::string text = std::string(count, '\n') + "a";
    console_write(STANDARD_ERROR, text);
    expected_err += crlf(text);
  }
  std::string expected_out;
  for (std::size_t count = CONSOLE_OUTPUT_BUFFER_SIZE / 2 - 3; count <= CONSOLE_OUTPUT_BUFFER_SIZE / 2 + 1; ++count) {
    std::string text = std::string(count, '\n') + "a";
    console_write(STANDARD_OUTPUT, text);
    expected_out += crlf(text);
  }
  EXPECT_EQ(console_finish(), 0);
  EXPECT_TRUE(streams_.err() == expected_err);
  EXPECT_TRUE(streams_.out() == expected_out);
}

TEST_F(ConsoleTest, OutputSentToErrorGoesThereAtEachLineEndAfterWhatWasHeld) {
  console_print(STANDARD_OUTPUT, "held\n");
  console_send_output_to_error();
  EXPECT_EQ(streams_.out(), "held\r\n");
  console_print(STANDARD_OUTPUT, "report\n");
  console_write(STANDARD_ERROR, "message\n");
  EXPECT_EQ(streams_.err(), "report\r\nmessage\r\n");
  EXPECT_EQ(console_finish(), 0);
  console_print(STANDARD_OUTPUT, "next run\n");
  console_finish();
  EXPECT_EQ(streams_.out(), "held\r\nnext run\r\n") << "finishing ends the diversion";
}

TEST_F(ConsoleTest, FormatsTheConversionsOfTheMessages) {
  console_print(STANDARD_ERROR, "[%s]", "prog.hex");
  console_print(STANDARD_ERROR, "'%.5s'", "prog.hex");
  console_print(STANDARD_ERROR, "'%.5s'", "ab");
  console_print(STANDARD_ERROR, "'-%c'", 'x');
  console_print(STANDARD_ERROR, "%d %d %d", 0, -1, 2147483647);
  console_print(STANDARD_ERROR, " %x %X", 0x87f6, 0xabc);
  console_print(STANDARD_ERROR, " start=%lX , ad_end=%X  ,size=0x%X (%ld)\n", 0xFFFFL, 0, -65534, -65534L);
  console_print(STANDARD_ERROR, "100%%");
  console_print(STANDARD_ERROR, " %04XH %02XH %04XH %02x %u %03u", 0xA2u, 0xFEu, 0x12345u, 0xFu, 4294967295u, 7u);
  EXPECT_EQ(finished_err(),
      "[prog.hex]'prog.''ab''-x'0 -1 2147483647 87f6 ABC start=FFFF , ad_end=0  ,size=0xFFFF0002 (-65534)\r\n100%"
      " 00A2H FEH 12345H 0f 4294967295 007");
}

// A file name may hold a line feed: it comes out as CR LF like one of the format's own, and a
// precision counts the characters of the argument, not the bytes written for them.
TEST_F(ConsoleTest, LineFeedsInsideArgumentsBecomeCarriageReturnLineFeedToo) {
  console_print(STANDARD_ERROR, "[%s][%.3s][%c]", "a\nb", "\nxyz", '\n');
  EXPECT_EQ(finished_err(), "[a\r\nb][\r\nxy][\r\n]");
}

TEST_F(ConsoleTest, HexadecimalIsThirtyTwoBitsWide) {
  console_print(STANDARD_ERROR, "%x %lX", -1, -2L);
  EXPECT_EQ(finished_err(), "ffffffff FFFFFFFE");
}

TEST_F(ConsoleTest, PercentCWithZeroWritesANulByte) {
  console_print(STANDARD_ERROR, "Invalid option '-%c'", 0);
  EXPECT_EQ(finished_err(), std::string("Invalid option '-\0'", 19));
}

TEST_F(ConsoleTest, LongTextsPassWhole) {
  std::string name(100000, 'n');
  console_print(STANDARD_OUTPUT, "output [%s]\n", name.c_str());
  console_finish();
  EXPECT_EQ(streams_.out(), "output [" + name + "]\r\n");
}

// Counts that pass 32 bits (sorn's line numbers) are written whole, as unsigned decimals.
TEST_F(ConsoleTest, SixtyFourBitUnsignedNumbersAreWrittenWhole) {
  console_print(STANDARD_ERROR, "%llu|%llu|%llu|%llu|%llu\n", 0ull, 2147483648ull, 4294967296ull,
      1000000000000000000ull, 18446744073709551615ull);
  EXPECT_EQ(streams_.err(), "0|2147483648|4294967296|1000000000000000000|18446744073709551615\r\n");
}

// Widths pad with blanks, or with zeros after "0", a sign going before the zeros; precision cuts
// a text; numbers are 32 bits wide but for %llu.
TEST_F(ConsoleTest, ConversionsPrintAsTheBuildReadsThem) {
  console_print(STANDARD_ERROR, "[%4d][%04d]|[%3d][%05d]|[%4s][%.2s]|[%3c]|[%X][%04x][%lX][%ld][%8u]|%%\n", 7, 8, -7,
      -42, "ab", "abcd", 'z', 0xBEEFu, 0xAu, -1L, -1L, 12u);
  EXPECT_EQ(finished_err(), "[   7][0008]|[ -7][-0042]|[  ab][ab]|[  z]|[BEEF][000a][FFFFFFFF][-1][      12]|%\r\n");
}

// Every conversion the build holds a table's texts to is read as the console writes it, and a
// text with what is none is refused (conversions.h).
TEST(Conversions, AreReadOneWayWithTheArgumentEachTakes) {
  struct {
    const char* format;
    ArgumentKind takes;
    std::size_t length;
  } cases[] = {
      {"s", ArgumentKind::TEXT, 1},
      {".5s", ArgumentKind::TEXT, 3},
      {"c", ArgumentKind::CHARACTER, 1},
      {"4d", ArgumentKind::INT, 2},
      {"ld", ArgumentKind::LONG, 2},
      {"04X", ArgumentKind::UNSIGNED, 3},
      {"lX", ArgumentKind::LONG, 2},
      {"llu", ArgumentKind::UNSIGNED_LONG_LONG, 3},
      {"lu", ArgumentKind::NONE, 0},
      {".2d", ArgumentKind::NONE, 0},
      {"-4d", ArgumentKind::NONE, 0},
      {"f", ArgumentKind::NONE, 0},
  };
  for (const auto& c : cases) {
    Conversion conversion = read_conversion(c.format);
    EXPECT_EQ(conversion.takes, c.takes) << c.format;
    EXPECT_EQ(conversion.length, c.length) << c.format;
  }
}

TEST_F(ConsoleTest, FinishReportsAFailedWriteToStandardOutputOnce) {
  streams_.redirect_output("/dev/full");
  console_print(STANDARD_OUTPUT, "lost\n");
  EXPECT_EQ(console_finish(), -1);
  EXPECT_EQ(console_finish(), 0);
}

}  // namespace
