#include "text_input.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "case_names.h"
#include "files_and_folders.h"

using namespace toolset::platform;

namespace {

TextInput input;  // large: kept out of the stack, as the programs keep it

// The pieces of the text, read one at a time. Reading as many as the buffer holds at a time and
// taking them apart must give the same pieces.
std::vector<std::string> pieces_of(const std::string& bytes) {
  TemporaryFolder folder;
  write_file(folder.file("text"), bytes);
  EXPECT_EQ(text_input_open(input, folder.file("text").c_str()), 0);
  std::vector<std::string> pieces;
  for (std::string_view piece; !(piece = text_input_read(input)).empty();) pieces.emplace_back(piece);
  text_input_close(input);

  EXPECT_EQ(text_input_open(input, folder.file("text").c_str()), 0);
  std::vector<std::string> taken_apart;
  for (std::string_view whole; !(whole = text_input_read_pieces(input)).empty();) {
    PieceSplitter splitter = split_pieces(whole);
    for (std::string_view piece; !(piece = next_piece(splitter)).empty();) taken_apart.emplace_back(piece);
  }
  text_input_close(input);
  EXPECT_EQ(taken_apart, pieces) << "many pieces at a time";
  return pieces;
}

using Pieces = std::vector<std::string>;

// The pieces of a text by the text rule, worked out a character at a time.
Pieces pieces_by_rule(std::string_view text) {
  Pieces pieces;
  std::string piece;
  for (char c : text) {
    piece += c;
    if (c == '\n' || piece.size() == TEXT_PIECE_MAX) pieces.push_back(std::move(piece)), piece.clear();
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

Pieces operator+(Pieces first, const Pieces& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct TextCase {
  const char* name;
  std::string bytes;
  Pieces pieces;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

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
        TextCase{"CarriageReturnsDoNotCountTowardsTheLimit", std::string(999, '\r') + "a\n", {"a\n"}},
        // The reader's buffer full of one line, no line feed in it: 131 pieces of 999 characters
        // from a buffer of 128 KiB, then the end of the line and the next line.
        TextCase{"LineAsLongAsTheReadersBuffer", std::string(TEXT_INPUT_BUFFER_SIZE, 'x') + "\na\n",
            Pieces(TEXT_INPUT_BUFFER_SIZE / TEXT_PIECE_MAX, x999) +
                Pieces{std::string(TEXT_INPUT_BUFFER_SIZE % TEXT_PIECE_MAX, 'x') + "\n", "a\n"}}),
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

// A CR and its LF on either side of the end of the first block the reader takes in, after short
// lines and after one long line: the CR is dropped in one block, the LF ends the piece in the next.
TEST(TextInputAcrossBuffers, CarriageReturnAtTheEndOfABlockAndItsLineFeedInTheNext) {
  for (std::size_t before_end : {1, 2, 3}) {
    std::string lines;
    while (lines.size() + 40 < TEXT_INPUT_BUFFER_SIZE - before_end) lines += std::string(39, 'l') + "\n";
    lines += std::string(TEXT_INPUT_BUFFER_SIZE - before_end - lines.size(), 'l');
    const std::string long_line(TEXT_INPUT_BUFFER_SIZE - before_end, 'x');
    for (const std::string& start : {lines, long_line}) {
      std::string text = start + "\r\nab\r\n";
      std::string without_carriage_returns = start + "\nab\n";
      EXPECT_EQ(pieces_of(text), pieces_by_rule(without_carriage_returns)) << before_end;
    }
  }
}

using NextPiece = std::string_view (*)(PieceSplitter&);

struct Splitting {
  const char* name;
  NextPiece next;
};

// Every way this build takes pieces apart: the plain one, the one that callers get, and the one
// taking blocks where the processor has them.
std::vector<Splitting> splittings() {
  std::vector<Splitting> ways = {{"plainly", next_piece_plainly}, {"as chosen", next_piece}};
#ifdef LINE_FEEDS_FOUND_IN_BLOCKS
  ways.push_back({"in blocks", next_piece_in_blocks});
#endif
  return ways;
}

Pieces split_with(NextPiece next, std::string_view text) {
  PieceSplitter splitter = split_pieces(text);
  Pieces pieces;
  for (std::string_view piece; !(piece = next(splitter)).empty();) pieces.emplace_back(piece);
  return pieces;
}

// Texts that put a line feed in every place of a block (lengths 0 to 64), the cut after 999
// characters in every place of a block (a long line after 0 to 16 bytes of short lines), and
// lines of about 999 characters with short lines around them.
std::vector<std::string> texts_around_blocks_and_cuts() {
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 64; ++length) {
    texts.push_back(std::string(length, '\n'));
    texts.push_back(std::string(length, 'x'));
    for (std::size_t place = 0; place < length; ++place) {
      std::string one(length, '\x0B');
      one[place] = '\n';
      texts.push_back(one);
      std::string two(length, 'x');
      two[place] = two[length - 1 - place] = '\n';
      texts.push_back(two);
    }
  }
  for (std::size_t before = 0; before <= 16; ++before) {
    std::string short_lines = std::string(before / 2, 'a') + "\n" + std::string(before - before / 2, '\n');
    texts.push_back(short_lines.substr(0, before) + std::string(2500, 'x') + "\nb\n");
    texts.push_back(short_lines.substr(0, before) + std::string(1998, 'x') + "\n\n");
  }
  for (std::size_t length = 990; length <= 1010; ++length) {
    texts.push_back("a\n" + std::string(length, 'x') + "\nb\n" + std::string(length, 'y'));
  }
  return texts;
}

TEST(PieceSplitting, EveryWayGivesThePiecesOfTheTextRule) {
  for (const Splitting& way : splittings()) {
    for (const std::string& text : texts_around_blocks_and_cuts()) {
      ASSERT_EQ(split_with(way.next, text), pieces_by_rule(text)) << way.name << ": " << text.size() << " bytes";
    }
  }
}

TEST(TextInputOpen, RefusesWhatIsNotAReadableFile) {
  TemporaryFolder folder;
  EXPECT_EQ(text_input_open(input, folder.path().c_str()), -1) << "a directory";
  EXPECT_EQ(text_input_open(input, folder.file("missing").c_str()), -1);
}

}  // namespace
