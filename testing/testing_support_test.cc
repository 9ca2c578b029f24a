// The helpers that make the tests' files and names, held to bytes written out by hand: a fault
// here would quietly change what many tests check.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "expected_texts.h"
#include "testing_support.h"

namespace {

using std::string_literals::operator""s;

// The checksum is 100H minus the low byte of the bytes' sum: 04+01+00+00+01+02+03+04 is 0FH,
// giving F1, and 02010000AABB sums to 168H, giving 98. A sum of 00H gives 100H, which one byte
// holds as 00.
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

// Twenty bytes from 1FF8H make one full record of 16 at 1FF8H and one of the last 4 at 2008H. No
// bytes make only the end-of-file record.
TEST(IntelHexFiles, HoldTheBytesInRecordsOf16ThenTheEnd) {
  std::string bytes;
  for (int i = 0; i < 20; ++i) bytes += static_cast<char>(i);
  EXPECT_EQ(
      intel_hex_file(0x1FF8, bytes), ":101FF800000102030405060708090A0B0C0D0E0F61\n:04200800101112138E\n:00000001FF\n");
  EXPECT_EQ(intel_hex_file(0x100, ""), ":00000001FF\n");
}

// FEH comes first; then 8100H is written 00 81 and 012CH is written 2C 01.
TEST(BloadHeaders, AreTheIdentifierAndThreeWordsLowByteFirst) {
  EXPECT_EQ(bload_header(0x8100, 0x012C, 0x8104), "\xFE\x00\x81\x2C\x01\x04\x81"s);
  EXPECT_EQ(bload_header(0, 0, 0), "\xFE\x00\x00\x00\x00\x00\x00"s);
  EXPECT_EQ(bload_header(0xFFFE, 0xFFFF, 0x00FF), "\xFE\xFE\xFF\xFF\xFF\xFF\x00"s);
}

// 300 bytes run past 256, so the check also covers the pattern after its byte values wrap.
TEST(ProgramBytes, DifferFromOneByteToTheNext) {
  const std::string bytes = program_bytes(300);
  ASSERT_EQ(bytes.size(), 300u);
  for (std::size_t i = 1; i < bytes.size(); ++i) EXPECT_NE(bytes[i], bytes[i - 1]) << i;
  EXPECT_EQ(program_bytes(0), "");
}

// A name ending in / makes a folder. folder_entries gives the top names sorted, without the slash.
// files_below gives files at any depth by relative path. folder_contents shows the folder as a/
// with empty contents, and not what is inside it.
TEST(Folders, ListAndHoldWhatIsInThem) {
  TemporaryFolder folder;
  make_folder_contents(folder.path(), {{"b.bin", "bytes"}, {"a/", ""}, {"c", ""}});
  write_file(folder.file("a/inner"), "x");
  EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"a", "b.bin", "c"}));
  EXPECT_EQ(files_below(folder.path()), (std::vector<std::string>{"a/inner", "b.bin", "c"}));
  EXPECT_EQ(folder_contents(folder.path()), (FolderContents{{"a/", ""}, {"b.bin", "bytes"}, {"c", ""}}));
}

struct Named {
  const char* name;
};

// Each run of anything but ASCII letters and digits becomes one underscore, with none at either
// end. Names are cut to 48 characters or to the given limit, and a pair appends its numbers to the
// name.
TEST(CaseNames, AreAsciiIdentifiers) {
  EXPECT_EQ(identifier_of("type 02 with 3 bytes"), "type_02_with_3_bytes");
  EXPECT_EQ(identifier_of("\"-o\" \xE3\x81\x82 ..."), "o");
  EXPECT_EQ(identifier_of("  a.\x83\\ with -k \"\"  "), "a_with_k");
  EXPECT_EQ(identifier_of(std::string(100, 'o')), std::string(48, 'o'));
  EXPECT_EQ(identifier_of("abc def", 4), "abc") << "no separator at the end";
  EXPECT_EQ(case_name(Named{"QuilmoreInPlace"}), "QuilmoreInPlace");
  EXPECT_EQ(case_name(std::make_pair(Named{"Run"}, std::vector<int>{0, 1, 2})), "Run_0_1_2");
}

TEST(EveryPair, PairsEachFirstWithEverySecondInTheOrderOfCombine) {
  EXPECT_EQ(every_pair(std::vector<int>{1, 2}, std::vector<char>{'a', 'b', 'c'}),
      (std::vector<std::pair<int, char>>{{1, 'a'}, {1, 'b'}, {1, 'c'}, {2, 'a'}, {2, 'b'}, {2, 'c'}}));
}

TEST(ExpectedTexts, SornsEquLinesNameTheTarget) {
  EXPECT_EQ(sorn_equ_lines(true),
      "cpm\tequ\t1\t;sorn.exe wrote. 1:CP/M or MSX-DOS\n"
      "basic\tequ\t0\t;sorn.exe wrote. 1:MSX BASIC OS(not CP/M,not MSX-DOS,not ROM)\n");
  EXPECT_EQ(sorn_equ_lines(false),
      "cpm\tequ\t0\t;sorn.exe wrote. 1:CP/M or MSX-DOS\n"
      "basic\tequ\t1\t;sorn.exe wrote. 1:MSX BASIC OS(not CP/M,not MSX-DOS,not ROM)\n");
}

}  // namespace
