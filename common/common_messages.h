// The texts of common_messages.def.
#pragma once

#include "message.h"

namespace toolset {

#define MESSAGE TOOLSET_MESSAGE
#define TEXT TOOLSET_TEXT
#include "common_messages_texts.inc"
#undef MESSAGE
#undef TEXT

}  // namespace toolset
