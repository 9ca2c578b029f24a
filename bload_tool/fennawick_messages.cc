/*
 * Defines each message pair and text of fennawick_messages_texts.inc, by including it under the
 * two macros below, and the tool identity.
 */
#include "fennawick_messages.h"

namespace toolset::fennawick {

#define MESSAGE(name, romanized, japanese) const MessagePair name = {romanized, japanese};
#define TEXT(name, text) const char name[] = text;
#include "fennawick_messages_texts.inc"
#undef MESSAGE
#undef TEXT

// Both builds call themselves fennawick.
const ToolIdentity fennawick_identity = {"fennawick", "1.0"};

}  // namespace toolset::fennawick
