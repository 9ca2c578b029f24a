// The text of each warning the block processor calls for, from sorn_messages.def.
#pragma once

#include "blocks.h"
#include "message.h"
#include "sorn_messages.h"

namespace toolset::sorn {

using WarningText = toolset::Text<unsigned long long>;

// The text of the warning; nullptr for none.
constexpr const WarningText* warning_text(Warning warning) {
  switch (warning) {
    case Warning::NONE: break;
    case Warning::END_IN_BLOCK: return &end_in_block;
    case Warning::STRAY_ENDIF: return &stray_endif;
    case Warning::IF_WITHOUT_ARGUMENT: return &if_without_argument;
    case Warning::IF_NOT_WITHOUT_ARGUMENT: return &if_not_without_argument;
    case Warning::NESTED_TOO_DEEP: return &nested_too_deep;
  }
  return nullptr;
}

}  // namespace toolset::sorn
