// The texts of quilmore_messages.def, and the name and version its banners show.
#pragma once

#include "console_output.h"
#include "message.h"

namespace toolset::quilmore {

#define MESSAGE TOOLSET_MESSAGE
#define TEXT TOOLSET_TEXT
#include "quilmore_messages_texts.inc"
#undef MESSAGE
#undef TEXT

// Both builds call themselves quilmore.
inline constexpr ToolIdentity QUILMORE = {"quilmore", "1.1"};

}  // namespace toolset::quilmore
