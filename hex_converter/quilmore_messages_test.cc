// The message table as the build generated it from quilmore_messages.def.
#include "quilmore_messages.h"

#include <gtest/gtest.h>

#include "message_pairs.h"

namespace {

using namespace toolset::quilmore;

TEST(QuilmoreMessages, EveryJapaneseTextComesInShiftJisAndInUtf8) {
#define MESSAGE_TABLE "quilmore_messages_texts.inc"
#include "every_message_pair.inc"
}

}  // namespace
