// The texts of fennawick_messages.def, and the name and version its banners show.
#pragma once

#include "console_output.h"
#include "message.h"

namespace toolset::fennawick {

#define MESSAGE TOOLSET_MESSAGE
#define TEXT TOOLSET_TEXT
#include "fennawick_messages_texts.inc"
#undef MESSAGE
#undef TEXT

// Both builds call themselves fennawick.
inline constexpr ToolIdentity FENNAWICK = {"fennawick", "1.0"};

}  // namespace toolset::fennawick
