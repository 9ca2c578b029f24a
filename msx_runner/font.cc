/*
 * Defines the storage for the BIOS font that font.h declares.
 */
#include "font.h"

namespace toolset::msxrun {

const std::uint8_t FONT[FONT_SIZE] = {};

}  // namespace toolset::msxrun
