// The files that the tests make for the tools, held to bytes written out by hand: a fault here
// would quietly change what many tests check.
#include "tool_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::string_literals::operator""s;

// 01FFFF0055 sums to 254H; its low byte 54H gives 100H-54H, AC. 020000021000 sums to 14H, giving
// EC.
TEST(IntelHexRecords, CarryTheChecksumThatMakesTheirBytesAddUpToZero) {
  EXPECT_EQ(intel_hex_record(0x100, "\x01\x02\x03\x04"), ":0401000001020304F1\n");
  EXPECT_EQ(intel_hex_record(0, "\x10\x00"s, 2), ":020000021000EC\n");
  EXPECT_EQ(intel_hex_record(0xFFFF, "\x55"), ":01FFFF0055AC\n");
  EXPECT_EQ(intel_hex_record(0, "", 1), INTEL_HEX_END_OF_FILE);
  EXPECT_EQ(std::string(INTEL_HEX_END_OF_FILE), ":00000001FF\n");
  EXPECT_EQ(intel_hex_line("02010000AABB"), ":02010000AABB98\n");
  EXPECT_EQ(intel_hex_line("00000001"), ":00000001FF\n") << "a sum of 01H";
  EXPECT_EQ(intel_hex_line("00000000"), ":0000000000\n") << "a sum of 00H";
}

// The second record's address is 1FF8H+10H, 2008H, so addresses carry past a 1000H boundary.
TEST(IntelHexFiles, HoldTheBytesInRecordsOf16ThenTheEnd) {
  std::string bytes;
  for (int i = 0; i < 20; ++i) bytes += static_cast<char>(i);
  EXPECT_EQ(
      intel_hex_file(0x1FF8, bytes), ":101FF800000102030405060708090A0B0C0D0E0F61\n:04200800101112138E\n:00000001FF\n");
  EXPECT_EQ(intel_hex_file(0x100, ""), ":00000001FF\n");
}

// FFFFH, FFFFH and 00FFH show that both bytes are kept, including a high byte of 00.
TEST(BloadHeaders, AreTheIdentifierAndThreeWordsLowByteFirst) {
  EXPECT_EQ(bload_header(0x8100, 0x012C, 0x8104), "\xFE\x00\x81\x2C\x01\x04\x81"s);
  EXPECT_EQ(bload_header(0, 0, 0), "\xFE\x00\x00\x00\x00\x00\x00"s);
  EXPECT_EQ(bload_header(0xFFFE, 0xFFFF, 0x00FF), "\xFE\xFE\xFF\xFF\xFF\xFF\x00"s);
}

// Bytes of one record of a looped program would show a shift only where neighbours differ, which
// every neighbour pair here must.
TEST(ProgramBytes, DifferFromOneByteToTheNext) {
  const std::string bytes = program_bytes(300);
  ASSERT_EQ(bytes.size(), 300u);
  for (std::size_t i = 1; i < bytes.size(); ++i) EXPECT_NE(bytes[i], bytes[i - 1]) << i;
  EXPECT_EQ(program_bytes(0), "");
}

}  // namespace
