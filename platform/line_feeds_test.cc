#include "line_feeds.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text_bytes.h"

using namespace toolset::platform;

namespace {

using Translate = char* (*)(char*, const char*, std::size_t);

struct Translation {
  const char* name;
  Translate translate;
};

// Every way this build and this processor translate: the plain one, the one that callers get,
// and the one taking blocks where the processor has what it needs.
std::vector<Translation> translations() {
  std::vector<Translation> ways = {{"plainly", translate_line_feeds_plainly}, {"as chosen", translate_line_feeds}};
#ifdef LINE_FEEDS_TRANSLATED_IN_BLOCKS
  if (processor_translates_line_feeds_in_blocks()) ways.push_back({"in blocks", translate_line_feeds_in_blocks});
#endif
  return ways;
}

// Bytes that are no line feed but differ from one in a single bit, NUL and a CR.
const char OTHER_BYTES[] = {'\x0B', '\x8A', '\x0E', '\x2A', '\x08', '\0', '\r', 'a'};

// Texts that put line feeds in every place of a block, next to the bytes nearest to them, and
// across the edges of blocks and of their halves: lengths 0 to 64.
std::vector<std::string> texts_around_blocks() {
  std::vector<std::string> texts;
  std::mt19937 random(19);
  for (std::size_t length = 0; length <= 64; ++length) {
    texts.push_back(std::string(length, '\n'));
    texts.push_back(std::string(length, 'x'));
    for (std::size_t place = 0; place < length; ++place) {
      std::string one(length, OTHER_BYTES[place % sizeof OTHER_BYTES]);
      one[place] = '\n';
      texts.push_back(one);
      std::string all_but_one(length, '\n');
      all_but_one[place] = 'x';
      texts.push_back(all_but_one);
    }
    for (int variant = 0; variant < 50; ++variant) {
      std::string mixed;
      for (std::size_t i = 0; i < length; ++i)
        mixed += random() % 2 ? '\n' : OTHER_BYTES[random() % sizeof OTHER_BYTES];
      texts.push_back(mixed);
    }
  }
  // Every pattern of line feeds in eight bytes, in each half of a block and across two blocks.
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    for (std::size_t offset : {0, 3, 8, 12, 16}) {
      std::string text(offset + 16, 'y');
      for (std::size_t bit = 0; bit < 8; ++bit) {
        if (pattern >> bit & 1) text[offset + bit] = '\n';
      }
      texts.push_back(text);
    }
  }
  // A CR and its LF on either side of the edge of a block, and of a half block.
  for (std::size_t edge : {8, 16, 32}) {
    texts.push_back(std::string(edge - 1, 'z') + "\r\n" + std::string(20, 'z'));
    texts.push_back(std::string(edge - 1, '\n') + "\r\n\r\n");
  }
  return texts;
}

// Each way writes what crlf() of the test support makes of every text, returns its end, and
// writes nothing past twice the length of the text.
TEST(LineFeedTranslation, EveryWayWritesEachLineFeedAsCarriageReturnLineFeedAndNothingElseChanges) {
  constexpr char UNTOUCHED = '\x5A';
  for (const Translation& way : translations()) {
    for (const std::string& text : texts_around_blocks()) {
      std::string out(2 * text.size() + 32, UNTOUCHED);
      char* end = way.translate(out.data(), text.data(), text.size());
      std::string expected = crlf(text);
      ASSERT_EQ(std::string(out.data(), static_cast<std::size_t>(end - out.data())), expected)
          << way.name << ", text of " << text.size() << " bytes";
      ASSERT_EQ(out.substr(2 * text.size()), std::string(32, UNTOUCHED))
          << way.name << " wrote past twice the length, text of " << text.size() << " bytes";
    }
  }
}

TEST(LineFeedTranslation, TheWaysAgreeOnLongRandomText) {
  std::mt19937 random(23);
  std::string text;
  for (int i = 0; i < 100000; ++i) text += random() % 4 == 0 ? '\n' : static_cast<char>(random());
  std::string expected = crlf(text);
  for (const Translation& way : translations()) {
    std::string out(2 * text.size(), '\0');
    out.resize(static_cast<std::size_t>(way.translate(out.data(), text.data(), text.size()) - out.data()));
    EXPECT_TRUE(out == expected) << way.name;
  }
}

}  // namespace
