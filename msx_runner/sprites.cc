/*
 * Models the video chip's sprite checks on its status register. scan_sprites walks the attribute
 * table up to the D0H end marker. For each checked line it lists the planes on it, up to
 * SPRITES_ON_A_LINE, and notes the lowest line that has one plane more. check_sprites uses the
 * scan to set the fifth-sprite flag and plane, or else the last plane, and to set the collision
 * bit when two rows on a line share a pixel. sprite_row builds a 32-bit row with the leftmost
 * pixel in bit 31.
 */
#include "sprites.h"

#include <cstring>

namespace toolset::msxrun {
namespace {

constexpr std::uint8_t END_OF_LIST = 0xD0;
constexpr std::uint8_t EARLY_CLOCK = 0x80;
constexpr unsigned EARLY_CLOCK_SHIFT = 32;
constexpr std::uint8_t PLANE_BITS = 0x1F;
constexpr int VISIBLE_COLUMNS = 256;

// Addresses wrap within VRAM; the mask needs VRAM_SIZE to be a power of two.
std::uint8_t vram_at(const VideoChip& chip, unsigned address) { return chip.vram[address & (VRAM_SIZE - 1)]; }

bool large(const VideoChip& chip) { return (chip.registers[1] & R1_LARGE_SPRITES) != 0; }
bool magnified(const VideoChip& chip) { return (chip.registers[1] & R1_MAGNIFIED_SPRITES) != 0; }

// The lines a sprite covers: 8 or 16, doubled when magnified.
unsigned sprite_height(const VideoChip& chip) { return (large(chip) ? 16u : 8u) << (magnified(chip) ? 1 : 0); }

// which picks one of the plane's four bytes: 0 Y, 1 X, 2 pattern, 3 colour.
unsigned attribute(const VideoChip& chip, unsigned plane, unsigned which) {
  return vram_at(chip, sprite_attribute_table(chip) + plane * 4 + which);
}

// The sprite's line from its top, modulo 256: below the height when it covers the line.
unsigned line_in_sprite(unsigned line, unsigned y) { return (line - y - 1) & 0xFF; }

// Each of the 16 pixels doubled, the leftmost pixel to bit 31.
std::uint32_t doubled(std::uint32_t pixels) {
  // Example: 8001H, the outer two pixels, gives C0000003H.
  std::uint32_t wide = 0;
  for (unsigned bit = 0; bit < 16; ++bit) {
    if ((pixels >> bit & 1) != 0) wide |= 3u << (2 * bit);
  }
  return wide;
}

// The pixels outside columns 0-255 left out.
std::uint32_t visible(std::uint32_t pixels, int x) {
  // A sprite at -32 or further left is wholly off screen. Otherwise each shift is by 1 to 31,
  // masking off the columns past an edge. Example: x 250 keeps the top 6 bits, columns 250-255.
  if (x <= -32) return 0;
  if (x < 0) pixels &= 0xFFFFFFFFu >> -x;
  if (x > VISIBLE_COLUMNS - 32) pixels &= ~(0xFFFFFFFFu >> (VISIBLE_COLUMNS - x));
  return pixels;
}

// Whether two sprites' rows share a pixel.
bool overlap(const SpriteRow& a, const SpriteRow& b) {
  // Shifting the left row by the distance lines its bits up with the right row's columns. Rows 32
  // or more apart cannot share a pixel.
  const SpriteRow& left = a.x <= b.x ? a : b;
  const SpriteRow& right = a.x <= b.x ? b : a;
  int distance = right.x - left.x;
  return distance < 32 && (left.pixels << distance & right.pixels) != 0;
}

// Each row is compared once with every earlier plane's row. count never exceeds SPRITES_ON_A_LINE,
// so rows is large enough.
bool line_collides(const VideoChip& chip, const LineSprites& sprites, unsigned line) {
  SpriteRow rows[SPRITES_ON_A_LINE];
  for (unsigned i = 0; i < sprites.count; ++i) {
    rows[i] = sprite_row(chip, sprites.planes[i], line);
    for (unsigned j = 0; j < i; ++j) {
      if (overlap(rows[i], rows[j])) return true;
    }
  }
  return false;
}

bool sprites_collide(const VideoChip& chip, const SpriteScan& scan) {
  for (unsigned line = 0; line < CHECKED_LINES; ++line) {
    if (scan.lines[line].count > 1 && line_collides(chip, scan.lines[line], line)) return true;
  }
  return false;
}

}  // namespace

bool sprites_active(const VideoChip& chip) { return (chip.registers[1] & (R1_SCREEN_ON | R1_TEXT)) == R1_SCREEN_ON; }

void scan_sprites(const VideoChip& chip, SpriteScan& scan) {
  // Zeroing sets every count to 0 and fifth to false. last_plane stays on the final plane when no
  // D0H marker comes.
  std::memset(&scan, 0, sizeof scan);
  scan.last_plane = SPRITE_PLANES - 1;
  unsigned height = sprite_height(chip);
  unsigned first_fifth_line = CHECKED_LINES;
  for (unsigned plane = 0; plane < SPRITE_PLANES; ++plane) {
    unsigned y = attribute(chip, plane, 0);
    if (y == END_OF_LIST) {
      scan.last_plane = static_cast<std::uint8_t>(plane);
      break;
    }
    // The lines from the one below Y, those past the last checked line (or wrapped to the top)
    // taken in turn.
    for (unsigned row = 0; row < height; ++row) {
      unsigned line = (y + 1 + row) & 0xFF;
      if (line >= CHECKED_LINES) continue;
      LineSprites& sprites = scan.lines[line];
      // A full line makes this plane a fifth sprite there. Only the lowest such line, and the
      // first plane to reach it, is kept.
      if (sprites.count == SPRITES_ON_A_LINE) {
        if (line < first_fifth_line) {
          first_fifth_line = line;
          scan.fifth = true;
          scan.fifth_plane = static_cast<std::uint8_t>(plane);
        }
        continue;
      }
      sprites.planes[sprites.count++] = static_cast<std::uint8_t>(plane);
      if (sprites.count > 1) scan.several_on_a_line = true;
    }
  }
}

SpriteRow sprite_row(const VideoChip& chip, unsigned plane, unsigned line) {
  unsigned y = attribute(chip, plane, 0);
  unsigned pattern = attribute(chip, plane, 2);
  unsigned colour = attribute(chip, plane, 3);
  // Magnification halves the offset, so each pattern row covers two lines.
  unsigned row = line_in_sprite(line, y) >> (magnified(chip) ? 1 : 0);
  // Large sprites clear the pattern's low two bits and take a block of 32 bytes.
  unsigned address = sprite_pattern_table(chip) + (large(chip) ? pattern & 0xFC : pattern) * 8 + row;
  // The left half, and for a large sprite the right half 16 bytes on.
  std::uint32_t pixels = static_cast<std::uint32_t>(vram_at(chip, address)) << 8;
  if (large(chip)) pixels |= vram_at(chip, address + 16);
  // Unmagnified, the 16 pixels move up to bits 16-31, so the leftmost is in bit 31, as doubled
  // leaves it.
  pixels = magnified(chip) ? doubled(pixels) : pixels << 16;
  int x = static_cast<int>(attribute(chip, plane, 1)) - ((colour & EARLY_CLOCK) != 0 ? EARLY_CLOCK_SHIFT : 0);
  return {x, visible(pixels, x), static_cast<std::uint8_t>(colour & 0x0F)};
}

void check_sprites(VideoChip& chip) {
  if (!sprites_active(chip)) return;
  SpriteScan scan;
  scan_sprites(chip, scan);
  // While the fifth-sprite flag is set, the plane number in the low bits is held.
  if ((chip.status & STATUS_FIFTH_SPRITE) == 0) {
    chip.status &= static_cast<std::uint8_t>(~PLANE_BITS);
    chip.status |= scan.fifth ? STATUS_FIFTH_SPRITE | scan.fifth_plane : scan.last_plane;
  }
  // This only ever sets the collision bit, and only when some line holds two or more sprites.
  if (scan.several_on_a_line && sprites_collide(chip, scan)) chip.status |= STATUS_COLLISION;
}

}  // namespace toolset::msxrun
