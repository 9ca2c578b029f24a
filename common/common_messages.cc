#include "common_messages.h"

#define MESSAGE(name, romanized, japanese) const MessagePair name = {romanized, japanese};
#include "common_messages_texts.inc"
#undef MESSAGE
