/*
 * Defines a MessagePair constant for each entry of common_messages_texts.inc.
 */
#include "common_messages.h"

namespace toolset {

#define MESSAGE(name, romanized, japanese) const MessagePair name = {romanized, japanese};
#include "common_messages_texts.inc"
#undef MESSAGE

}  // namespace toolset
