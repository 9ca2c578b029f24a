// The font of the emulated BIOS, drawn for this project: 256 characters of 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolset::msxrun {

constexpr std::size_t FONT_SIZE = 256 * 8;
extern const std::uint8_t FONT[FONT_SIZE];

}  // namespace toolset::msxrun
