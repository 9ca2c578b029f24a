/*
 * Defines each message pair and text that the header declares, by expanding the same table with
 * defining macros.
 */
#include "quilmore_messages.h"

namespace toolset::quilmore {

#define MESSAGE(name, romanized, japanese) const MessagePair name = {romanized, japanese};
#define TEXT(name, text) const char name[] = text;
#include "quilmore_messages_texts.inc"
#undef MESSAGE
#undef TEXT

}  // namespace toolset::quilmore
