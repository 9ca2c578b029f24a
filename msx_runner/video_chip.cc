/*
 * Emulates the chip's ports. One address counter steps through video memory on each data read or
 * write, reads return a byte fetched one access earlier, and control writes come in pairs: the
 * first byte is kept until the second chooses a register write, a write address or a read address.
 * Any data or status access drops a half-given pair. At each frame's end the frame flag is set and
 * the sprites are checked.
 */
#include "video_chip.h"

#include <cstring>

#include "sprites.h"

namespace toolset::msxrun {
namespace {

constexpr std::uint16_t ADDRESS_MASK = VRAM_SIZE - 1;
constexpr std::uint8_t REGISTER_WRITE = 0x80, WRITE_SET_UP = 0x40;
// The bits of each register that the TMS9918A has.
constexpr std::uint8_t REGISTER_BITS[VIDEO_REGISTERS] = {0x03, 0xFB, 0x0F, 0xFF, 0x07, 0x7F, 0x07, 0xFF};

// Wraps at the end of video memory: the last address steps on to 0.
void move_on(VideoChip& chip) { chip.address = static_cast<std::uint16_t>((chip.address + 1) & ADDRESS_MASK); }

}  // namespace

void video_reset(VideoChip& chip) { std::memset(&chip, 0, sizeof chip); }

std::uint8_t video_read_data(VideoChip& chip) {
  // Reads lag by one: the byte fetched by the previous access is returned and the next one
  // fetched.
  std::uint8_t value = chip.read_ahead;
  chip.read_ahead = chip.vram[chip.address];
  move_on(chip);
  chip.first_byte_kept = false;
  return value;
}

void video_write_data(VideoChip& chip, std::uint8_t value) {
  chip.vram[chip.address] = value;
  // A write also replaces the read-ahead byte, so a following read does not return older memory.
  chip.read_ahead = value;
  move_on(chip);
  chip.first_byte_kept = false;
}

std::uint8_t video_read_status(VideoChip& chip) {
  std::uint8_t value = chip.status;
  // Only the three flags are cleared; the plane number in the low bits stays.
  chip.status &= static_cast<std::uint8_t>(~(STATUS_FRAME | STATUS_FIFTH_SPRITE | STATUS_COLLISION));
  chip.first_byte_kept = false;
  return value;
}

void video_write_control(VideoChip& chip, std::uint8_t value) {
  if (!chip.first_byte_kept) {
    chip.first_byte = value;
    chip.first_byte_kept = true;
    return;
  }
  chip.first_byte_kept = false;
  // E.g. 00H then 5BH: 5BH & 3FH gives 1BH, bit 6 is set, so the write address becomes 1B00H.
  std::uint16_t address = static_cast<std::uint16_t>((value & 0x3F) << 8 | chip.first_byte);
  if ((value & REGISTER_WRITE) != 0) {
    video_set_register(chip, value & 0x07u, chip.first_byte);
    chip.address = address;  // the chip loads the address from the pair as well
  } else if ((value & WRITE_SET_UP) != 0) {
    video_set_write_address(chip, address);
  } else {
    video_set_read_address(chip, address);
  }
}

void video_set_register(VideoChip& chip, unsigned which, std::uint8_t value) {
  // Bits the chip lacks are dropped, e.g. register 0 keeps only bits 0 and 1.
  chip.registers[which] = value & REGISTER_BITS[which];
}

void video_set_read_address(VideoChip& chip, std::uint16_t address) {
  chip.address = address & ADDRESS_MASK;
  // The byte is fetched at once, so the first read returns the byte at the address given.
  chip.read_ahead = chip.vram[chip.address];
  move_on(chip);
}

void video_set_write_address(VideoChip& chip, std::uint16_t address) { chip.address = address & ADDRESS_MASK; }

void video_end_frame(VideoChip& chip) {
  chip.status |= STATUS_FRAME;
  check_sprites(chip);
}

ScreenMode video_mode(const VideoChip& chip) {
  bool m1 = (chip.registers[1] & R1_TEXT) != 0;
  bool m2 = (chip.registers[1] & R1_MULTICOLOUR) != 0;
  bool m3 = (chip.registers[0] & R0_GRAPHIC_2) != 0;
  // With two or more mode bits set, no mode is chosen.
  if (m1 + m2 + m3 > 1) return ScreenMode::UNDEFINED;
  if (m1) return ScreenMode::TEXT_1;
  if (m2) return ScreenMode::MULTICOLOUR;
  if (m3) return ScreenMode::GRAPHIC_2;
  return ScreenMode::GRAPHIC_1;
}

}  // namespace toolset::msxrun
