// The texts of quilmore_messages.def.
#pragma once

#include "language.h"

namespace toolset::quilmore {

#define MESSAGE(name, romanized, japanese) extern const MessagePair name;
#define TEXT(name, text) extern const char name[];
#include "quilmore_messages_texts.inc"
#undef MESSAGE
#undef TEXT

}  // namespace toolset::quilmore
