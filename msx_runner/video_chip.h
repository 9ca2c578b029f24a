// The video chip of MSX1, the TMS9918A: 16 KiB of video memory, eight write-only registers and
// the status register, reached through two ports as the chip's data sheet describes them:
//
// data (98H)     a read gives the byte fetched ahead and fetches the next; a write stores the
//                byte (which becomes the byte read ahead); either moves the address on by one,
//                within 14 bits.
// control (99H)  writes come in pairs: the first byte is kept; the second sets the address to the
//                first byte and its own bits 0-5 and, bit 7 set, writes the first byte into the
//                register of its bits 0-2, or, bit 7 clear and bit 6 clear, fetches ahead for
//                reading.
//                A read gives the status and clears its frame flag, its fifth-sprite and
//                collision bits and the half-written pair.
//
// At the end of each frame's active area the chip sets the frame flag, and the fifth-sprite and
// collision bits as the frame's sprites give them (sprites.h); its interrupt line is on while
// the frame flag and the interrupt enable (register 1 bit 5) are both set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolset::msxrun {

constexpr std::size_t VRAM_SIZE = 0x4000;
constexpr unsigned VIDEO_REGISTERS = 8;

// Status bits.
constexpr std::uint8_t STATUS_FRAME = 0x80, STATUS_FIFTH_SPRITE = 0x40, STATUS_COLLISION = 0x20;
// Register 1 bits.
constexpr std::uint8_t R1_SCREEN_ON = 0x40, R1_INTERRUPT = 0x20, R1_TEXT = 0x10, R1_MULTICOLOUR = 0x08,
                       R1_LARGE_SPRITES = 0x02, R1_MAGNIFIED_SPRITES = 0x01;
// Register 0 bit.
constexpr std::uint8_t R0_GRAPHIC_2 = 0x02;

struct VideoChip {
  std::uint8_t vram[VRAM_SIZE];
  std::uint8_t registers[VIDEO_REGISTERS];
  std::uint8_t status;
  std::uint16_t address;
  std::uint8_t read_ahead;
  std::uint8_t first_byte;  // the first byte of a pair on the control port
  bool first_byte_kept;
};

// The chip as it comes out of a reset: every register, the status and the memory zero.
void video_reset(VideoChip& chip);

std::uint8_t video_read_data(VideoChip& chip);
void video_write_data(VideoChip& chip, std::uint8_t value);
std::uint8_t video_read_status(VideoChip& chip);
void video_write_control(VideoChip& chip, std::uint8_t value);

// What a pair of writes on the control port does, in one call: a register written (the bits
// the chip has of it), or the address set up for reading (with the byte fetched ahead) or for
// writing.
void video_set_register(VideoChip& chip, unsigned which, std::uint8_t value);
void video_set_read_address(VideoChip& chip, std::uint16_t address);
void video_set_write_address(VideoChip& chip, std::uint16_t address);

// The end of a frame's active area: the frame flag set, and the sprites' bits.
void video_end_frame(VideoChip& chip);

// Whether the chip holds the Z80's interrupt line.
inline bool video_interrupt(const VideoChip& chip) {
  return (chip.status & STATUS_FRAME) != 0 && (chip.registers[1] & R1_INTERRUPT) != 0;
}

// The screen modes of MSX1 as registers 0 and 1 select them.
enum class ScreenMode { GRAPHIC_1, TEXT_1, MULTICOLOUR, GRAPHIC_2, UNDEFINED };

ScreenMode video_mode(const VideoChip& chip);

// The tables' addresses as the registers place them (the graphic 2 masks left to the reader).
inline std::uint16_t name_table(const VideoChip& chip) { return static_cast<std::uint16_t>(chip.registers[2] << 10); }
inline std::uint16_t colour_table(const VideoChip& chip) { return static_cast<std::uint16_t>(chip.registers[3] << 6); }
inline std::uint16_t pattern_table(const VideoChip& chip) {
  return static_cast<std::uint16_t>(chip.registers[4] << 11);
}
inline std::uint16_t sprite_attribute_table(const VideoChip& chip) {
  return static_cast<std::uint16_t>(chip.registers[5] << 7);
}
inline std::uint16_t sprite_pattern_table(const VideoChip& chip) {
  return static_cast<std::uint16_t>(chip.registers[6] << 11);
}

}  // namespace toolset::msxrun
