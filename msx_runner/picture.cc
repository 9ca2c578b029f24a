#include "picture.h"

#include <cstring>

#include "sprites.h"

namespace toolset::msxrun {
namespace {

constexpr unsigned COLUMNS = 32, TEXT_COLUMNS = 40;
constexpr unsigned CELL = 8, TEXT_CELL = 6;

std::uint8_t vram_at(const VideoChip& chip, unsigned address) { return chip.vram[address & (VRAM_SIZE - 1)]; }

std::uint8_t backdrop(const VideoChip& chip) { return chip.registers[7] & 0x0F; }

// The colour a pixel shows: colour 0 is transparent, the backdrop behind it.
std::uint8_t shown(const VideoChip& chip, unsigned colour) {
  return colour == 0 ? backdrop(chip) : static_cast<std::uint8_t>(colour);
}

// The eight pixels of a pattern byte, bit 7 first: the colours' high nibble for a set bit, the
// low for a clear one.
void draw_byte(const VideoChip& chip, std::uint8_t* to, std::uint8_t pattern, std::uint8_t colours, unsigned width) {
  std::uint8_t set = shown(chip, colours >> 4), clear = shown(chip, colours & 0x0F);
  for (unsigned x = 0; x < width; ++x) to[x] = (pattern << x & 0x80) != 0 ? set : clear;
}

std::uint8_t name_at(const VideoChip& chip, unsigned line, unsigned column, unsigned columns) {
  return vram_at(chip, name_table(chip) + line / CELL * columns + column);
}

void draw_text_1_line(const VideoChip& chip, unsigned line, std::uint8_t* row) {
  for (unsigned column = 0; column < TEXT_COLUMNS; ++column) {
    std::uint8_t pattern =
        vram_at(chip, pattern_table(chip) + name_at(chip, line, column, TEXT_COLUMNS) * CELL + line % CELL);
    draw_byte(chip, row + TEXT_LEFT - ACTIVE_LEFT + column * TEXT_CELL, pattern, chip.registers[7], TEXT_CELL);
  }
}

void draw_graphic_1_line(const VideoChip& chip, unsigned line, std::uint8_t* row) {
  for (unsigned column = 0; column < COLUMNS; ++column) {
    unsigned name = name_at(chip, line, column, COLUMNS);
    std::uint8_t pattern = vram_at(chip, pattern_table(chip) + name * CELL + line % CELL);
    draw_byte(chip, row + column * CELL, pattern, vram_at(chip, colour_table(chip) + name / 8), CELL);
  }
}

// Graphic 2: each third of the screen has its own 256 patterns and colours, at the character
// number (the third, then the name) times 8 plus the line. Register 4 bit 2 places the pattern
// table and its bits 0-1 keep the bits of the third; register 3 bit 7 places the colour table and
// its bits 0-6 keep bits 6-12 of the address.
void draw_graphic_2_line(const VideoChip& chip, unsigned line, std::uint8_t* row) {
  unsigned third = line / 64;
  unsigned pattern_mask = (chip.registers[4] & 0x03u) << 8 | 0xFF;
  unsigned colour_mask = (chip.registers[3] & 0x7Fu) << 6 | 0x3F;
  unsigned pattern_base = (chip.registers[4] & 0x04u) << 11, colour_base = (chip.registers[3] & 0x80u) << 6;
  for (unsigned column = 0; column < COLUMNS; ++column) {
    unsigned character = third << 8 | name_at(chip, line, column, COLUMNS);
    std::uint8_t pattern = vram_at(chip, pattern_base | (character & pattern_mask) * CELL | line % CELL);
    std::uint8_t colours = vram_at(chip, colour_base | ((character * CELL | line % CELL) & colour_mask));
    draw_byte(chip, row + column * CELL, pattern, colours, CELL);
  }
}

// Multicolour: each name gives a block of 4 x 4 pixels a colour on each side; its pattern's
// bytes, two for each row of names modulo four, give the upper and lower blocks.
void draw_multicolour_line(const VideoChip& chip, unsigned line, std::uint8_t* row) {
  for (unsigned column = 0; column < COLUMNS; ++column) {
    unsigned name = name_at(chip, line, column, COLUMNS);
    std::uint8_t colours = vram_at(chip, pattern_table(chip) + name * CELL + line / CELL % 4 * 2 + line % CELL / 4);
    draw_byte(chip, row + column * CELL, 0xF0, colours, CELL);
  }
}

// Draws the line's sprites, the back ones first, over what is there; colour 0 lets what is
// behind show.
void draw_sprites_line(const VideoChip& chip, const LineSprites& sprites, unsigned line, std::uint8_t* row) {
  for (unsigned i = sprites.count; i-- > 0;) {
    SpriteRow sprite = sprite_row(chip, sprites.planes[i], line);
    if (sprite.colour == 0) continue;
    for (unsigned bit = 0; bit < 32; ++bit) {
      if ((sprite.pixels << bit & 0x80000000u) != 0) row[sprite.x + static_cast<int>(bit)] = sprite.colour;
    }
  }
}

void draw_sprites(const VideoChip& chip, Picture& picture) {
  SpriteScan scan;
  scan_sprites(chip, scan);
  for (unsigned line = 0; line < ACTIVE_HEIGHT; ++line) {
    draw_sprites_line(chip, scan.lines[line], line, &picture.pixels[ACTIVE_TOP + line][ACTIVE_LEFT]);
  }
}

using LineDrawing = void (*)(const VideoChip& chip, unsigned line, std::uint8_t* row);

LineDrawing line_drawing(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::TEXT_1: return draw_text_1_line;
    case ScreenMode::GRAPHIC_1: return draw_graphic_1_line;
    case ScreenMode::GRAPHIC_2: return draw_graphic_2_line;
    case ScreenMode::MULTICOLOUR: return draw_multicolour_line;
    case ScreenMode::UNDEFINED: break;
  }
  return nullptr;
}

}  // namespace

void draw_picture(const VideoChip& chip, Picture& picture) {
  std::memset(picture.pixels, backdrop(chip), sizeof picture.pixels);
  LineDrawing draw_line = line_drawing(video_mode(chip));
  if ((chip.registers[1] & R1_SCREEN_ON) == 0 || draw_line == nullptr) return;
  for (unsigned line = 0; line < ACTIVE_HEIGHT; ++line)
    draw_line(chip, line, &picture.pixels[ACTIVE_TOP + line][ACTIVE_LEFT]);
  if (sprites_active(chip)) draw_sprites(chip, picture);
}

}  // namespace toolset::msxrun
