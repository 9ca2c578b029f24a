/*
 * Tests the Intel HEX reader from single characters up to whole files: the digit and field
 * validators, check_record on one line, and read_intel_hex or read_hex_input on text written to a
 * file in a temporary folder. The IntelHexTest fixture writes each text to in.hex and reads it
 * with the fixture's language, image and text input. It copies the reading's bounds and fault line
 * into its own fields, and captures the console so that tests can compare the printed messages
 * byte for byte.
 */
#include "intel_hex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "captured_streams.h"
#include "case_names.h"
#include "files_and_folders.h"
#include "quilmore.h"
#include "text_bytes.h"
#include "tool_files.h"

using namespace toolset::platform;

namespace {

using namespace toolset;
using namespace toolset::quilmore;

// One record line from the hex digits of count, address, type and data; the end-of-file record.
constexpr auto& record = intel_hex_line;
const std::string END_OF_FILE = INTEL_HEX_END_OF_FILE;

// Each test gets a fresh folder and console, but one image and text input serve every read within
// a test, so EveryReadStartsFromAnEmptyImage shows the reader clears them itself.
class IntelHexTest : public ::testing::Test {
 protected:
  // Reads the file as the converter does, reporting a failure; the bounds land in lowest_ and
  // highest_, the line of a fault in fault_line_.
  int read_named(const std::string& name) {
    // read_hex_input prints the fault's message in language_ before returning, unlike
    // read_intel_hex, which prints nothing.
    HexReading reading = read_hex_input(name.c_str(), language_, hex_input_, memory_image_);
    // After a reading without data the bounds are the empty range, lowest FFFFH above highest 0.
    lowest_ = static_cast<std::int32_t>(reading.lowest_address);
    highest_ = static_cast<std::int32_t>(reading.highest_address);
    fault_line_ = reading.fault_line;
    return reading.fault;
  }
  // The same for a file that holds the text.
  int read(const std::string& text) {
    // Every read overwrites the same in.hex, so one test can read several texts in turn.
    write_file(folder_.file("in.hex"), text);
    return read_named(folder_.file("in.hex"));
  }
  std::string err() { return console_.err(); }
  // Callers keep address + length within MEMORY_IMAGE_SIZE.
  std::string image(std::size_t address, std::size_t length) const {
    return std::string(reinterpret_cast<const char*>(memory_image_) + address, length);
  }
  // Length 0 asks for the whole image to be zero, as the check after an empty read does.
  bool image_is_zero_outside(std::size_t address, std::size_t length) const {
    for (std::size_t i = 0; i < MEMORY_IMAGE_SIZE; ++i) {
      if ((i < address || i >= address + length) && memory_image_[i] != 0) return false;
    }
    return true;
  }
  // Tests read once with romanized messages, then set romanized to false and read again, so err()
  // holds the romanized message followed by the Japanese one.
  Language language_ = language_by_default(true);
  TemporaryFolder folder_;
  CapturedConsole console_;
  TextInput hex_input_;
  MemoryImage memory_image_;
  // The reader's bounds lie in 0..FFFFH, so -2 cannot be mistaken for a result.
  std::int32_t lowest_ = -2;
  std::int32_t highest_ = -2;
  std::uint64_t fault_line_ = 0;
};

// ---- The small validators ----

TEST(RecordDigits, OnlyDecimalDigitsAndUpperCaseAToFAreDigits) {
  // Covers all 256 codes, negative chars included; lower-case a to f count as non-digits.
  for (int code = 0; code < 256; ++code) {
    char c = static_cast<char>(code);
    int expected = -1;
    if (c >= '0' && c <= '9') expected = c - '0';
    if (c >= 'A' && c <= 'F') expected = c - 'A' + 10;
    EXPECT_EQ(record_digit_value(c), expected) << "code " << code;
    EXPECT_EQ(is_record_digit(c), expected >= 0) << "code " << code;
  }
}

TEST(RecordFields, ReadHighDigitFirst) {
  // Offset 1 skips the record mark; the first digit is the high nibble, so "A5" gives A5H.
  EXPECT_EQ(read_hex_byte_field(":A5", 1), 0xA5);
  EXPECT_EQ(read_hex_byte_field("0F", 0), 0x0F);
  // Offset 3 is the address field of ":10FFFE00".
  EXPECT_EQ(read_hex_word_field(":10FFFE00", 3), 0xFFFE);
  EXPECT_EQ(read_hex_word_field("0100", 0), 0x0100);
}

TEST(RecordBytes, SumsAllFieldsAndCopiesTheDataBytes) {
  unsigned char data[255] = {};
  // The fields sum to 02+01+00+00+AA+BB = 168H, and adding the checksum 98H gives 200H, which is 0
  // modulo 256.
  EXPECT_EQ(read_record_bytes(":02010000AABB98", 1, 2, data), 0);
  EXPECT_EQ(data[0], 0xAA);
  EXPECT_EQ(data[1], 0xBB);
  // With checksum 99H the total is 201H, leaving 1 modulo 256.
  EXPECT_EQ(read_record_bytes(":02010000AABB99", 1, 2, data), 1) << "sum of all fields modulo 256";
  // End-of-file record: 00+00+00+01+FF = 100H, which is 0 modulo 256.
  EXPECT_EQ(read_record_bytes(":00000001FF", 1, 0, data), 0);
}

TEST(RecordBytes, StopsAtTheFirstNonDigitAndNeverLooksPastTheLine) {
  unsigned char data[255] = {};
  const std::string full = ":02010000AABB98";
  // The bytes after the view would complete the record: they must not be read.
  EXPECT_EQ(read_record_bytes(std::string_view(full).substr(0, full.size() - 1), 1, 2, data), -1);
  // The view ends at ten characters, inside the data, so a digit is missing.
  EXPECT_EQ(read_record_bytes(std::string_view(full).substr(0, 10), 1, 2, data), -1);
  EXPECT_EQ(read_record_bytes(":02010000aabb98", 1, 2, data), -1);
  // The explicit length keeps the NUL inside the view, where it is a non-digit.
  EXPECT_EQ(read_record_bytes(std::string_view(":0201000\0AABB98", 15), 1, 2, data), -1);
}

// What a sound line says, and what the checks leave to the reader: whether data fit the image.
struct SoundRecord {
  // May carry text after the checksum, which check_record ignores.
  const char* line;
  RecordKind kind;
  std::uint16_t address;
  std::uint16_t segment;  // looked at for segment records only
  std::string data;
};

// Lets googletest name a failing case by its line.
void PrintTo(const SoundRecord& c, std::ostream* out) { *out << c.line; }

class CheckRecord : public ::testing::TestWithParam<SoundRecord> {};

TEST_P(CheckRecord, GivesKindAddressAndDataOfASoundLine) {
  const SoundRecord& c = GetParam();
  // Captured only to show that check_record writes nothing.
  CapturedConsole console;
  Record record = check_record(c.line);
  EXPECT_EQ(record.fault, HEX_OK);
  EXPECT_EQ(record.kind, c.kind);
  EXPECT_EQ(record.address, c.address);
  if (c.kind == SEGMENT_RECORD) {
    EXPECT_EQ(record.segment, c.segment);
  }
  // Compares the first count bytes of record.data; a count of 0 gives the empty string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data), static_cast<std::size_t>(record.count)), c.data);
  EXPECT_EQ(console.err() + console.out(), "") << "checking prints nothing";
}

// Segment record check: 02+00+00+02+10+00 = 14H, plus ECH gives 100H. The record at FFFFH is sound
// for check_record, and only the reader refuses it.
INSTANTIATE_TEST_SUITE_P(Lines, CheckRecord,
    ::testing::Values(SoundRecord{":02010000AABB98\n", DATA_RECORD, 0x0100, 0, "\xAA\xBB"},
        SoundRecord{":02010000AABB98 ; comment\xff", DATA_RECORD, 0x0100, 0, "\xAA\xBB"},
        SoundRecord{":00123400BA", DATA_RECORD, 0x1234, 0, ""},
        SoundRecord{":02FFFF00556645", DATA_RECORD, 0xFFFF, 0, "\x55\x66"},  // beyond FFFFH: the reader's to refuse
        SoundRecord{":00000001FF", END_OF_FILE_RECORD, 0, 0, ""},
        SoundRecord{":020000021000EC", SEGMENT_RECORD, 0, 0x1000, std::string("\x10\x00", 2)},
        SoundRecord{":020000020FFFEE", SEGMENT_RECORD, 0, 0x0FFF, "\x0F\xFF"}),
    PrintedCaseName());

// ---- Every result with the message it prints, from a one-line file ----

struct ErrorCase {
  const char* what;
  std::string text;
  int result;
  const char* romanized;
  // Converted to Shift-JIS with sjis() for comparison with what is printed.
  const char* japanese;  // UTF-8
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.what; }

// The texts must match exactly, down to the space before the line feed in SUM_R.
const char* const SYNTAX_R = "intel hex file syntax error\n";
const char* const SYNTAX_J = "インテルヘキサファイル文法エラー\n";
const char* const SUM_R = "intel hex file sum check error \n";
const char* const SUM_J = "インテルヘキサファイル チェックサムエラー\n";
const char* const OVER_R = "extended hex file address 64k over\n";
const char* const OVER_J = "拡張インテルヘキサファイル アドレス64k越えた\n";
const char* const TYPE_R = "intel hex file record type 3-5 taiou site imasen.\n";
const char* const TYPE_J = "インテルヘキサ レコードタイプ3-5 未対応です。\n";

// A lower-case byte count is a syntax error, but lower-case data or a cut line fails the sum
// instead. A type 02 record needs exactly two data bytes. FF02H plus 255 bytes puts the last byte
// at 10000H.
const ErrorCase error_cases[] = {
    {"blank line", "\n" + END_OF_FILE, HEX_SYNTAX_ERROR, SYNTAX_R, SYNTAX_J},
    {"leading space", " " + END_OF_FILE, HEX_SYNTAX_ERROR, SYNTAX_R, SYNTAX_J},
    {"no record mark", "00000001FF\n", HEX_SYNTAX_ERROR, SYNTAX_R, SYNTAX_J},
    {"lower-case byte count", ":0a0100000102030405060708090AE8\n", HEX_SYNTAX_ERROR, SYNTAX_R, SYNTAX_J},
    {"lone record mark", ":\n", HEX_SYNTAX_ERROR, SYNTAX_R, SYNTAX_J},
    {"type 06", record("00000006"), HEX_SYNTAX_ERROR, SYNTAX_R, SYNTAX_J},
    {"type FF", record("00000FFF"), HEX_SYNTAX_ERROR, SYNTAX_R, SYNTAX_J},
    {"type 02 with 3 bytes", record("03000002100000"), HEX_SYNTAX_ERROR, SYNTAX_R, SYNTAX_J},
    {"type 02 with no bytes", record("00000002"), HEX_SYNTAX_ERROR, SYNTAX_R, SYNTAX_J},
    {"wrong checksum", ":02010000AABB99\n", HEX_SUM_ERROR, SUM_R, SUM_J},
    {"checksum off by 80H", ":02010000AABB18\n", HEX_SUM_ERROR, SUM_R, SUM_J},
    {"wrong checksum on the end-of-file record", ":00000001FE\n", HEX_SUM_ERROR, SUM_R, SUM_J},
    {"wrong checksum on an empty data record", ":0001000001\n", HEX_SUM_ERROR, SUM_R, SUM_J},
    {"lower-case data", ":02010000aabb98\n", HEX_SUM_ERROR, SUM_R, SUM_J},
    {"lower-case checksum", ":0100000055aa\n", HEX_SUM_ERROR, SUM_R, SUM_J},
    {"cut before the checksum", ":02010000AABB\n", HEX_SUM_ERROR, SUM_R, SUM_J},
    {"cut in the address", ":0201", HEX_SUM_ERROR, SUM_R, SUM_J},
    {"space inside", ":02010000AA BB98\n", HEX_SUM_ERROR, SUM_R, SUM_J},
    {"wrong sum before type 03", ":0400000300000100F9\n", HEX_SUM_ERROR, SUM_R, SUM_J},
    {"ends at 10000H", ":02FFFF00556645\n", HEX_OVER_64K, OVER_R, OVER_J},
    {"255 bytes from FF02H", record("FFFF0200" + std::string(510, '1')), HEX_OVER_64K, OVER_R, OVER_J},
    {"type 03", ":0400000300000100F8\n", HEX_TYPE_UNSUPPORTED, TYPE_R, TYPE_J},
    {"type 04", record("020000040001"), HEX_TYPE_UNSUPPORTED, TYPE_R, TYPE_J},
    {"type 05", record("0400000500000100"), HEX_TYPE_UNSUPPORTED, TYPE_R, TYPE_J},
};

// Joins the file-reading fixture with an ErrorCase parameter.
class RecordErrors : public IntelHexTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(RecordErrors, GiveTheirResultAndMessageInBothLanguages) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(read(c.text), c.result);
  language_.romanized = false;
  EXPECT_EQ(read(c.text), c.result);
  // Each message ends in CR LF, and only the Japanese one passes through sjis().
  EXPECT_EQ(err(), crlf(c.romanized) + crlf(sjis(c.japanese)));
}

TEST_P(RecordErrors, AreFoundByTheReaderInTheirLineWithoutAWordPrinted) {
  const ErrorCase& c = GetParam();
  write_file(folder_.file("in.hex"), c.text);
  HexReading reading = read_intel_hex(folder_.file("in.hex").c_str(), hex_input_, memory_image_);
  EXPECT_EQ(reading.fault, c.result);
  EXPECT_EQ(reading.fault_line, 1u);
  // check_record accepts addresses past FFFFH, so only the reader reports an over-64K fault.
  if (c.result != HEX_OVER_64K) {
    EXPECT_EQ(check_record(c.text).fault, c.result) << "the line's own check";
  }
  EXPECT_EQ(err() + console_.out(), "");
}

INSTANTIATE_TEST_SUITE_P(OneLineInputs, RecordErrors, ::testing::ValuesIn(error_cases), PrintedCaseName());

// The bounds checked are those left by reading the directory. The names themselves pass into the
// messages unconverted, and only the fixed text is Shift-JIS.
TEST_F(IntelHexTest, AFileThatCannotBeOpenedIsNamedAndGivesNoBoundsNorLine) {
  std::string missing = folder_.file("missing.hex");
  EXPECT_EQ(read_named(missing), HEX_CANNOT_OPEN);
  language_.romanized = false;
  EXPECT_EQ(read_named(folder_.path()), HEX_CANNOT_OPEN) << "a directory";
  EXPECT_EQ(lowest_, 0xFFFF);
  EXPECT_EQ(highest_, 0);
  EXPECT_EQ(fault_line_, 0u);
  EXPECT_EQ(err(), crlf("file cannot open[" + missing + "]\n") +
                       crlf(sjis("ファイルが開けません。[") + folder_.path() + sjis("]\n")));
}

TEST_F(IntelHexTest, AFailedReadIsAnErrorNotAnEarlyEnd) {
  // Reading this process's memory from address 0 fails at once.
  EXPECT_EQ(read_named("/proc/self/mem"), HEX_CANNOT_READ);
  EXPECT_EQ(fault_line_, 1u) << "the line that could not be read";
  language_.romanized = false;
  EXPECT_EQ(read_named("/proc/self/mem"), HEX_CANNOT_READ);
  EXPECT_EQ(
      err(), crlf("file cannot read[/proc/self/mem]\n") + crlf(sjis("ファイルが読み込めません。[/proc/self/mem]\n")));
}

// ---- What a good file leaves in the image ----

TEST_F(IntelHexTest, DataRecordsFillTheImageWithGapsOfZeros) {
  // The records come out of address order; highest is 1200H + 3 - 1 = 1202H.
  EXPECT_EQ(read(record("03120000010203") + record("02010000AABB") + END_OF_FILE), HEX_OK);
  EXPECT_EQ(lowest_, 0x100);
  EXPECT_EQ(highest_, 0x1202);
  EXPECT_EQ(image(0x100, 2), "\xAA\xBB");
  EXPECT_EQ(image(0x1200, 3), std::string("\x01\x02\x03", 3));
  // 1103H bytes from 100H cover both records and the gap between them.
  EXPECT_TRUE(image_is_zero_outside(0x100, 0x1103));
  EXPECT_EQ(image(0x102, 0x10FE), std::string(0x10FE, '\0'));
  EXPECT_EQ(err(), "");
}

TEST_F(IntelHexTest, TheLaterOfTwoOverlappingRecordsWins) {
  // There is no end-of-file record here; the second record overwrites 101H and 102H.
  EXPECT_EQ(read(record("0401000011223344") + record("020101009999")), HEX_OK);
  EXPECT_EQ(image(0x100, 4), "\x11\x99\x99\x44");
  EXPECT_EQ(lowest_, 0x100);
  EXPECT_EQ(highest_, 0x103);
}

TEST_F(IntelHexTest, EveryReadStartsFromAnEmptyImage) {
  EXPECT_EQ(read(record("02010000AABB")), HEX_OK);
  EXPECT_EQ(read(""), HEX_OK);
  EXPECT_EQ(lowest_, 0xFFFF);
  EXPECT_EQ(highest_, 0);
  EXPECT_TRUE(image_is_zero_outside(0, 0));
}

TEST_F(IntelHexTest, FilesWithoutDataGiveTheEmptyRange) {
  // An empty file, a lone end-of-file record, and an empty data record at 1234H.
  for (const std::string& text : {std::string(), END_OF_FILE, record("00123400") + END_OF_FILE}) {
    EXPECT_EQ(read(text), HEX_OK) << text;
    EXPECT_EQ(lowest_, 0xFFFF) << text;
    EXPECT_EQ(highest_, 0) << text;
  }
  EXPECT_EQ(err(), "");
}

TEST_F(IntelHexTest, AnEmptyDataRecordMovesNeitherBound) {
  // The zero-length records at 0000H and FFFFH do not widen the range around the single byte at
  // 100H.
  EXPECT_EQ(read(record("00000000") + record("0101000055") + record("00FFFF00")), HEX_OK);
  EXPECT_EQ(lowest_, 0x100);
  EXPECT_EQ(highest_, 0x100);
}

TEST_F(IntelHexTest, ErrorsStillReportTheBoundsOfTheRecordsBefore) {
  EXPECT_EQ(read(record("0101000055") + ":02010000AABB99\n" + record("01200000AA")), HEX_SUM_ERROR);
  EXPECT_EQ(lowest_, 0x100);
  EXPECT_EQ(highest_, 0x100);
  EXPECT_EQ(image(0x2000, 1), std::string(1, '\0')) << "nothing after the faulty record is read";
}

TEST_F(IntelHexTest, TheTopOfMemoryIsReachableButNotCrossed) {
  // 01+FF+FF+00+55 = 254H, and adding the checksum ACH gives 300H.
  EXPECT_EQ(read(":01FFFF0055AC\n"), HEX_OK);
  EXPECT_EQ(image(0xFFFF, 1), "\x55");
  EXPECT_EQ(highest_, 0xFFFF);
  std::string full_record(510, 'F');
  // FF01H + 255 - 1 = FFFFH.
  EXPECT_EQ(read(record("FFFF0100" + full_record)), HEX_OK) << "255 bytes ending at FFFFH";
  EXPECT_EQ(lowest_, 0xFF01);
  EXPECT_EQ(highest_, 0xFFFF);
  EXPECT_EQ(image(0xFF01, 255), std::string(255, '\xFF'));
}

TEST_F(IntelHexTest, SegmentRecordsMoveTheFollowingDataAndZeroResetsThem) {
  // Segment 0FFFH shifts by 0FFFH * 10H = FFF0H, so offset 000FH lands at FFFFH; segment 0 puts
  // offset 5 back at 5.
  EXPECT_EQ(read(":020000020FFFEE\n" + record("01000F0077") + record("020000020000") + record("0100050066")), HEX_OK);
  EXPECT_EQ(image(0xFFFF, 1), "\x77");
  EXPECT_EQ(image(0x0005, 1), "\x66");
  EXPECT_EQ(lowest_, 0x0005);
  EXPECT_EQ(highest_, 0xFFFF);
  EXPECT_EQ(read(":020000021000EC\n" + record("0100000011")), HEX_OVER_64K);
  EXPECT_EQ(read(":020000020FFFEE\n" + record("020010001122")), HEX_OVER_64K);
  EXPECT_EQ(err(), crlf(OVER_R) + crlf(OVER_R));
}

TEST_F(IntelHexTest, NothingAfterTheEndOfFileRecordIsRead) {
  EXPECT_EQ(read(record("0101000055") + END_OF_FILE + "garbage\n" + ":02FFFF00556645\n"), HEX_OK);
  // A type 01 record ends the input whatever its address field holds.
  EXPECT_EQ(read(record("0101000055") + record("00123401") + "garbage\n"), HEX_OK) << "any address";
  EXPECT_EQ(highest_, 0x100);
  EXPECT_EQ(read(record("0101000055")), HEX_OK) << "no end-of-file record at all";
  EXPECT_EQ(err(), "");
}

TEST_F(IntelHexTest, TextRuleCarriageReturnsVanishAndAnEndMarkEndsTheInput) {
  // Carriage returns vanish anywhere, even inside a record.
  EXPECT_EQ(read("\r:02010\r000AABB98\r\n\r:00000001FF\r\n"), HEX_OK);
  EXPECT_EQ(image(0x100, 2), "\xAA\xBB");
  EXPECT_EQ(read(record("0101000055") + "\x1A" + "garbage\n"), HEX_OK);
  // The 1AH mark cuts the second record before its checksum.
  EXPECT_EQ(read(record("0101000055") + ":0101010055\x1A" + "AB\n"), HEX_SUM_ERROR)
      << "the record before the mark is cut short";
}

TEST_F(IntelHexTest, TextAfterTheChecksumIsIgnored) {
  EXPECT_EQ(read(":02010000AABB98 ; comment\xff\n:00000001FFxyz\n"), HEX_OK);
  EXPECT_EQ(image(0x100, 2), "\xAA\xBB");
}

// A record followed by padding so that the line holds exactly `length` characters.
std::string padded_record(const std::string& digits, std::size_t length) {
  // Drops the line ending that record() appends; length must be at least the record's length.
  std::string line = record(digits);
  line.pop_back();
  return line + std::string(length - line.size(), ' ');
}

TEST_F(IntelHexTest, LongLinesAreReadIn999CharacterPieces) {
  // The rest beyond 999 characters is read as a line of its own.
  EXPECT_EQ(read(padded_record("0101000055", 999) + END_OF_FILE), HEX_OK) << "the rest is a record";
  // The first 999 characters form one line, and the next record starts a line of its own.
  EXPECT_EQ(read(padded_record("0101000055", 999) + record("0102000066")), HEX_OK);
  EXPECT_EQ(image(0x200, 1), "\x66");
  // The rest is " \n", a line starting with a space.
  EXPECT_EQ(read(padded_record("0101000055", 1000) + "\n"), HEX_SYNTAX_ERROR) << "rest is a blank";
  EXPECT_EQ(read(padded_record("0101000055", 999) + "\n"), HEX_SYNTAX_ERROR) << "rest is the lone line feed";
  // 998 characters plus the line feed fit one 999-character piece.
  EXPECT_EQ(read(padded_record("0101000055", 998) + "\n"), HEX_OK);
  // The first piece holds all 521 characters a 255-byte record needs. The sum is checked before
  // the type, so the FFH type field yields a sum error.
  EXPECT_EQ(read(":" + std::string(99999, 'F') + "\n"), HEX_SUM_ERROR) << "a record of 255 bytes, all FFH";
  // Only the three failing reads print, each stopping at its first fault.
  EXPECT_EQ(err(), crlf(SYNTAX_R) + crlf(SYNTAX_R) + crlf(SUM_R));
}

// A fault comes with the number of its line, the first being 1 and the rest of a line longer
// than 999 characters counting as a line of its own; a reading without a fault names none.
TEST_F(IntelHexTest, AFaultComesWithTheNumberOfItsLine) {
  const struct {
    std::string text;
    int result;
    std::uint64_t line;
  } cases[] = {
      {record("0101000055") + END_OF_FILE + "garbage\n", HEX_OK, 0},
      {record("0101000055") + ":02010000AABB99\n" + record("01200000AA"), HEX_SUM_ERROR, 2},
      {record("0101000055") + record("0102000066") + "\n", HEX_SYNTAX_ERROR, 3},
      {":020000021000EC\n" + record("00000000") + record("0100000011"), HEX_OVER_64K, 3},
      {record("0101000055") + ":0400000300000100F8\n", HEX_TYPE_UNSUPPORTED, 2},
      {padded_record("0101000055", 1000) + "\n", HEX_SYNTAX_ERROR, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.text), c.result) << c.text;
    EXPECT_EQ(fault_line_, c.line) << c.text;
  }
}

TEST_F(IntelHexTest, RandomBytesNeverEscapeTheImage) {
  // A fixed seed makes every run read the same texts.
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    std::string text(static_cast<std::size_t>(random() % 3000), '\0');
    // One character in eight becomes a record mark, so records start often.
    for (char& c : text) c = static_cast<char>(random() % 8 == 0 ? ':' : random() % 256);
    int result = read(text);
    // Assumes the results run from HEX_OK to HEX_TYPE_UNSUPPORTED in value order.
    EXPECT_TRUE(result >= HEX_OK && result <= HEX_TYPE_UNSUPPORTED) << round;
    EXPECT_TRUE(lowest_ <= 0xFFFF && highest_ <= 0xFFFF && lowest_ >= 0 && highest_ >= 0) << round;
  }
}

}  // namespace
