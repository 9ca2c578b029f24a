// The font of msxrun's emulated BIOS, drawn for this toolset: the patterns of the 256 characters
// of the MSX character set, which the BIOS copies to the video chip's pattern generator.
// Character n takes bytes n * 8 to n * 8 + 7, the top row first, bit 7 its leftmost pixel.
//
// Text mode shows the left six pixels of each row (bits 7-2): the letters, digits and signs keep
// to the left five, the sixth left blank to part them. The graphic characters that build boxes
// and blocks fill the whole cell, so that they join.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolset::msxrun {

constexpr std::size_t FONT_SIZE = 256 * 8;

extern const std::uint8_t FONT[FONT_SIZE];

}  // namespace toolset::msxrun
