// The texts of fennawick_messages.def, and the name and version its banners show.
#pragma once

#include "console_output.h"
#include "language.h"

namespace toolset::fennawick {

#define MESSAGE(name, romanized, japanese) extern const MessagePair name;
#define TEXT(name, text) extern const char name[];
#include "fennawick_messages_texts.inc"
#undef MESSAGE
#undef TEXT

extern const ToolIdentity fennawick_identity;

}  // namespace toolset::fennawick
