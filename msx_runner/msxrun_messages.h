// The texts of msxrun_messages.def.
#pragma once

#include "message.h"

namespace toolset::msxrun {

#define MESSAGE TOOLSET_MESSAGE
#define TEXT TOOLSET_TEXT
#include "msxrun_messages_texts.inc"
#undef MESSAGE
#undef TEXT

}  // namespace toolset::msxrun
