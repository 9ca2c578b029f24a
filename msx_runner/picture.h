// What an MSX1 shows, drawn from its video chip: the picture of a frame as colour numbers, the
// border round the active area included, the same size and in the same place as openMSX's own
// screenshots (its "screenshot -raw"), so that the two compare pixel for pixel.
//
// The picture is 320 x 240 pixels; the active area, 256 x 192, begins at column 32 and line 24.
// Text 1 shows 40 x 24 characters of 6 x 8 pixels, 240 columns from column 41, the nine columns
// on its left and seven on its right in the backdrop colour; graphic 1, graphic 2 (the pattern
// and colour tables in three thirds, with the masks of registers 4 and 3 as the chip applies
// them) and multicolour fill the whole active area; the sprites of sprites.h over them but in
// text mode. The border, colour 0 and the whole screen while it is off (register 1 bit 6) show
// the backdrop colour (register 7, bits 0-3). A mode the chip does not define (two or more mode
// bits set) is shown as the backdrop alone. Not drawn: the MSX2 modes, colour bleeding and the
// effects of a television.
#pragma once

#include <cstdint>

#include "video_chip.h"

namespace toolset::msxrun {

constexpr unsigned PICTURE_WIDTH = 320, PICTURE_HEIGHT = 240;
constexpr unsigned ACTIVE_LEFT = 32, ACTIVE_TOP = 24, ACTIVE_WIDTH = 256, ACTIVE_HEIGHT = 192;
constexpr unsigned TEXT_LEFT = ACTIVE_LEFT + 9, TEXT_WIDTH = 240;
constexpr unsigned COLOURS = 16;

// Each pixel a colour number, 0 only where the backdrop is colour 0 (shown as black).
struct Picture {
  std::uint8_t pixels[PICTURE_HEIGHT][PICTURE_WIDTH];
};

void draw_picture(const VideoChip& chip, Picture& picture);

struct Rgb {
  std::uint8_t red, green, blue;
};

// The chip's colours as RGB. The TMS9918A's data sheet gives each colour as the voltages of its
// luminance Y and its colour differences R-Y and B-Y (0.47 for none); taken as they are, with
// R = Y + (R-Y), B = Y + (B-Y) and G = (Y - 0.299 R - 0.114 B) / 0.587, clamped to 0-1 and scaled
// to 255, they give these. Colour 0, transparent, is black where it shows at all.
constexpr Rgb PALETTE[COLOURS] = {
    {0, 0, 0},
    {0, 0, 0},
    {33, 200, 66},
    {94, 220, 120},
    {84, 85, 237},
    {125, 118, 252},
    {212, 82, 76},
    {66, 236, 245},
    {252, 85, 84},
    {255, 121, 120},
    {212, 193, 84},
    {230, 206, 128},
    {33, 176, 59},
    {201, 91, 186},
    {204, 204, 204},
    {255, 255, 255},
};

}  // namespace toolset::msxrun
