#include "text_input.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing_support.h"

namespace {

TextInput input;  // large: kept out of the stack, as the programs keep it

// The pieces of the text, read one at a time. Reading as many as the buffer holds at a time and
// taking them apart must give the same pieces.
std::vector<std::string> pieces_of(const std::string& bytes) {
  TemporaryFolder folder;
  write_file(folder.file("text"), bytes);
  EXPECT_EQ(text_input_open(&input, folder.file("text").c_str()), 0);
  std::vector<std::string> pieces;
  for (std::string_view piece; !(piece = text_input_read(&input)).empty();) pieces.emplace_back(piece);
  text_input_close(&input);

  EXPECT_EQ(text_input_open(&input, folder.file("text").c_str()), 0);
  std::vector<std::string> taken_apart;
  for (std::string_view whole; !(whole = text_input_read_pieces(&input)).empty();) {
    PieceSplitter splitter = split_pieces(whole);
    for (std::string_view piece; !(piece = next_piece(&splitter)).empty();) taken_apart.emplace_back(piece);
  }
  text_input_close(&input);
  EXPECT_EQ(taken_apart, pieces) << "many pieces at a time";
  return pieces;
}

using Pieces = std::vector<std::string>;

struct TextCase {
  const char* name;
  std::string bytes;
  Pieces pieces;
};

class TextRule : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRule, DeliversThePieces) { EXPECT_EQ(pieces_of(GetParam().bytes), GetParam().pieces); }

const std::string x999(999, 'x');

INSTANTIATE_TEST_SUITE_P(Cases, TextRule,
    ::testing::Values(TextCase{"Empty", "", {}}, TextCase{"Lines", "a\nb\n", {"a\n", "b\n"}},
        TextCase{"LastLineWithoutLineFeed", "a\nb", {"a\n", "b"}}, TextCase{"EmptyLines", "\n\n", {"\n", "\n"}},
        TextCase{"CarriageReturnsDroppedWherever", "x\ry\r\r\n\rz\r", {"xy\n", "z"}},
        TextCase{"LoneCarriageReturnIsNothing", "\r", {}},
        TextCase{"EndMarkEndsTheInput",
            "a\nb\x1A"
            "c\n",
            {"a\n", "b"}},
        TextCase{"EndMarkFirst",
            "\x1A"
            "a\n",
            {}},
        // More text after the mark than the first block read holds: the next block is not read.
        TextCase{"EndMarkEndsTheWholeInputNotOnlyItsBlock", "a\n\x1A" + std::string(TEXT_INPUT_BUFFER_SIZE, 'b') + "\n",
            {"a\n"}},
        TextCase{"BytesNextToALineFeedEndNoPiece", "\n\x0B\n\x0B\x0Bx\x8Ay\n" + std::string(16, 'z') + "\n",
            {"\n", "\x0B\n", "\x0B\x0Bx\x8Ay\n", std::string(16, 'z') + "\n"}},
        TextCase{"NulAndHighBytesPass", std::string("a\0b\xFF\n", 5), {std::string("a\0b\xFF\n", 5)}},
        TextCase{"LineOf998FitsOnePiece", std::string(998, 'x') + "\n", {std::string(998, 'x') + "\n"}},
        TextCase{"LineOf999LeavesTheLineFeed", x999 + "\n", {x999, "\n"}},
        TextCase{"LongLineSplits", std::string(2500, 'x') + "\n", {x999, x999, std::string(502, 'x') + "\n"}},
        TextCase{"LinesOf998And999FollowedByMore", std::string(998, 'x') + "\n" + x999 + "\na\n",
            {std::string(998, 'x') + "\n", x999, "\n", "a\n"}},
        TextCase{"CarriageReturnsDoNotCountTowardsTheLimit", std::string(999, '\r') + "a\n", {"a\n"}}),
    CaseName());

// Random lines across many buffer fills, short ones (within a few blocks of the line feed
// search) as often as long ones: the pieces put together are the text with its CRs dropped, and
// each piece ends after its only line feed or is 999 characters long.
TEST(TextInputAcrossBuffers, PiecesRebuildTheText) {
  std::mt19937 random(7);
  std::string bytes, expected;
  while (bytes.size() < 3 * TEXT_INPUT_BUFFER_SIZE) {
    std::size_t length = random() % (random() % 2 == 0 ? 40 : 3000);
    for (std::size_t i = 0; i < length; ++i) {
      char c = "ab\r%\t \0"[random() % 7];
      bytes += c;
      if (c != '\r') expected += c;
    }
    bytes += '\n';
    expected += '\n';
  }
  std::string rebuilt;
  for (const std::string& piece : pieces_of(bytes)) {
    std::size_t line_feed = piece.find('\n');
    EXPECT_TRUE(line_feed == piece.size() - 1 || (line_feed == std::string::npos && piece.size() == TEXT_PIECE_MAX));
    rebuilt += piece;
  }
  EXPECT_EQ(rebuilt, expected);
}

TEST(TextInputOpen, RefusesWhatIsNotAReadableFile) {
  TemporaryFolder folder;
  EXPECT_EQ(text_input_open(&input, folder.path().c_str()), -1) << "a directory";
  EXPECT_EQ(text_input_open(&input, folder.file("missing").c_str()), -1);
}

}  // namespace
