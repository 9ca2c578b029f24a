// The message table as the build generated it from quilmore_messages.def.
#include "quilmore_messages.h"

#include <gtest/gtest.h>

#include "message_pairs.h"

namespace {

using namespace toolset::quilmore;

TEST(QuilmoreMessages, EveryJapaneseTextComesInShiftJisAndInUtf8) {
#define MESSAGE(pair, ...) expect_message_pair(#pair, pair.romanized, pair.japanese, pair.japanese_utf8);
#define TEXT(...)
#include "quilmore_messages_texts.inc"
#undef MESSAGE
#undef TEXT
}

}  // namespace
