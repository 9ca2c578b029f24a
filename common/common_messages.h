// The message pairs of common_messages.def.
#pragma once

#include "language.h"

namespace toolset {

#define MESSAGE(name, romanized, japanese) extern const MessagePair name;
#include "common_messages_texts.inc"
#undef MESSAGE

}  // namespace toolset
