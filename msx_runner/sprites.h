// The sprites of the video chip of MSX1 as the chip finds them on each line, for the picture
// and for the status register. Each of the 32 planes has four bytes in the sprite attribute
// table: Y, X, the pattern's number and the colour (bits 0-3; bit 7, the early clock, moves the
// sprite 32 pixels to the left). A Y of D0H ends the list. A sprite shows from the line below
// its Y, Y counted modulo 256 (so a Y from E1H up brings a sprite in from the top), on 8 or 16
// lines (register 1 bit 1), twice as many magnified (bit 0). At most four sprites show on a
// line, the planes of lowest number; lower planes are in front, and colour 0 is transparent.
//
// At each frame the chip sets, in the status register, the fifth-sprite flag with the plane of
// the first fifth sprite, from the top, or, when no line has five, that of the plane that ended
// the list (D0H), 31 for none; and the collision flag when two of the sprites shown overlap by a
// pixel, whatever their colours. Both look at the visible columns only, and at the line below
// the last shown too (as openMSX finds them). In text mode and with the screen off the chip
// looks at no sprite and leaves the status as it was. The fifth-sprite flag and its plane stay
// until the status is read.
#pragma once

#include <cstdint>

#include "video_chip.h"

namespace toolset::msxrun {

constexpr unsigned SPRITE_PLANES = 32, SPRITES_ON_A_LINE = 4;
constexpr unsigned SHOWN_LINES = 192;
// The lines the chip looks for sprites on: those shown and the one below.
constexpr unsigned CHECKED_LINES = SHOWN_LINES + 1;

// The planes that show on a line, front first.
struct LineSprites {
  std::uint8_t count;
  std::uint8_t planes[SPRITES_ON_A_LINE];
};

// The sprites of a frame, line by line.
struct SpriteScan {
  LineSprites lines[CHECKED_LINES];
  bool fifth;                // some line has a fifth sprite
  std::uint8_t fifth_plane;  // the first such, from the top
  std::uint8_t last_plane;   // the plane of D0H, or 31
  bool several_on_a_line;    // some line shows two sprites or more
};

// One sprite's pixels on one line: bit 31 of pixels is the leftmost, at x (from -32 to 255),
// as wide as the sprite (8, 16 or 32).
struct SpriteRow {
  int x;
  std::uint32_t pixels;
  std::uint8_t colour;
};

// Whether the chip looks at sprites: the screen on and no text mode (register 1 bit 4).
bool sprites_active(const VideoChip& chip);

void scan_sprites(const VideoChip& chip, SpriteScan& scan);

// The pixels of the plane on the line, which it covers; those outside columns 0-255 left out.
SpriteRow sprite_row(const VideoChip& chip, unsigned plane, unsigned line);

// The fifth-sprite and collision bits and the plane number of the status register as the
// frame's sprites give them; called at the end of each frame.
void check_sprites(VideoChip& chip);

}  // namespace toolset::msxrun
