// Fuzz target: msxrun's picture of the screen and the sprites' status bits from any video chip.
// The fuzz bytes are the eight registers (each with the bits the chip has), the status, then
// the video memory from 0000H (the rest zero; past 16 KiB ignored). Beyond the sanitizers: the
// drawing writes within the picture only (guards around it stay as they were) and nothing but
// colours 0-15; the border shows the backdrop, and all of the picture with the screen off; the
// picture depends on the memory and the registers alone, never on the chip's other state (so
// nothing past the 16 KiB is read as memory); and the end of a frame changes only the sprite
// bits of the status, keeps a fifth sprite's number until the status is read, and changes
// nothing in text mode or with the screen off.
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "picture.h"
#include "sprites.h"

using namespace toolset::msxrun;

namespace {

constexpr std::size_t GUARD_SIZE = 64;
constexpr std::uint8_t GUARD_BYTE = 0xA5;
constexpr std::size_t HEADER_SIZE = VIDEO_REGISTERS + 1;

// The picture between two guards.
struct Guarded {
  std::uint8_t before[GUARD_SIZE];
  Picture picture;
  std::uint8_t after[GUARD_SIZE];
};

bool in_active_area(unsigned x, unsigned y) {
  return x >= ACTIVE_LEFT && x < ACTIVE_LEFT + ACTIVE_WIDTH && y >= ACTIVE_TOP && y < ACTIVE_TOP + ACTIVE_HEIGHT;
}

void check_picture(const VideoChip& chip, const Picture& picture) {
  std::uint8_t backdrop = chip.registers[7] & 0x0F;
  bool screen_on = (chip.registers[1] & R1_SCREEN_ON) != 0;
  for (unsigned y = 0; y < PICTURE_HEIGHT; ++y) {
    for (unsigned x = 0; x < PICTURE_WIDTH; ++x) {
      std::uint8_t pixel = picture.pixels[y][x];
      if (pixel >= COLOURS) fail("a pixel of colour " + std::to_string(pixel));
      if ((!screen_on || !in_active_area(x, y)) && pixel != backdrop) {
        fail("a pixel of the border or of the screen off is not the backdrop at " + std::to_string(x) + "," +
             std::to_string(y));
      }
    }
  }
}

// The chip's state besides its memory and registers, all changed.
void stir_other_state(VideoChip& chip) {
  chip.status = static_cast<std::uint8_t>(~chip.status);
  chip.address = static_cast<std::uint16_t>(~chip.address & (VRAM_SIZE - 1));
  chip.read_ahead = static_cast<std::uint8_t>(~chip.read_ahead);
  chip.first_byte = static_cast<std::uint8_t>(~chip.first_byte);
  chip.first_byte_kept = !chip.first_byte_kept;
}

void check_frame_end(VideoChip& chip) {
  std::uint8_t before = chip.status;
  video_end_frame(chip);
  std::uint8_t after = chip.status;
  if ((after & STATUS_FRAME) == 0) fail("the frame flag not set");
  if ((before & ~after & (STATUS_FIFTH_SPRITE | STATUS_COLLISION)) != 0) fail("a sprite flag cleared at a frame's end");
  if ((before & STATUS_FIFTH_SPRITE) != 0 && (before & 0x1F) != (after & 0x1F)) fail("a fifth sprite's number changed");
  if (!sprites_active(chip) && (before | STATUS_FRAME) != after) fail("the status changed in text mode or screen off");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < HEADER_SIZE) return 0;
  // Apart, so that AddressSanitizer sees a read past the chip.
  std::unique_ptr<VideoChip> chip(new VideoChip);
  std::unique_ptr<Guarded> guarded(new Guarded);
  video_reset(*chip);
  for (unsigned which = 0; which < VIDEO_REGISTERS; ++which) video_set_register(*chip, which, data[which]);
  chip->status = data[VIDEO_REGISTERS];
  std::size_t memory = size - HEADER_SIZE < VRAM_SIZE ? size - HEADER_SIZE : VRAM_SIZE;
  std::memcpy(chip->vram, data + HEADER_SIZE, memory);

  std::memset(guarded->before, GUARD_BYTE, GUARD_SIZE);
  std::memset(guarded->after, GUARD_BYTE, GUARD_SIZE);
  draw_picture(*chip, guarded->picture);
  for (std::size_t i = 0; i < GUARD_SIZE; ++i) {
    check(guarded->before[i] == GUARD_BYTE && guarded->after[i] == GUARD_BYTE, "a write outside the picture");
  }
  check_picture(*chip, guarded->picture);

  std::unique_ptr<Picture> again(new Picture);
  stir_other_state(*chip);
  draw_picture(*chip, *again);
  check(std::memcmp(again->pixels, guarded->picture.pixels, sizeof again->pixels) == 0,
      "the picture depends on more than the memory and the registers");

  check_frame_end(*chip);
  return 0;
}
