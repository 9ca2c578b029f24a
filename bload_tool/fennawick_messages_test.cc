// The message table as the build generated it from fennawick_messages.def.
#include "fennawick_messages.h"

#include <gtest/gtest.h>

#include "message_pairs.h"

namespace {

using namespace toolset::fennawick;

TEST(FennawickMessages, EveryJapaneseTextComesInShiftJisAndInUtf8) {
#define MESSAGE(pair, ...) expect_message_pair(#pair, pair.romanized, pair.japanese, pair.japanese_utf8);
#define TEXT(...)
#include "fennawick_messages_texts.inc"
#undef MESSAGE
#undef TEXT
}

}  // namespace
