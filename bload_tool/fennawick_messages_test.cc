// The message table as the build generated it from fennawick_messages.def.
#include "fennawick_messages.h"

#include <gtest/gtest.h>

#include "message_pairs.h"

namespace {

using namespace toolset::fennawick;

TEST(FennawickMessages, EveryJapaneseTextComesInShiftJisAndInUtf8) {
#define MESSAGE_TABLE "fennawick_messages_texts.inc"
#include "every_message_pair.inc"
}

}  // namespace
