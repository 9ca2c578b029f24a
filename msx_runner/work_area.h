// The addresses of the MSX system that programs read and write: the BIOS's own bytes in page 0
// and the work area from F380H up, as the MSX BIOS documentation names them.
#pragma once

#include <cstdint>

namespace toolset::msxrun {

// In the BIOS: the font's address, and the ports of the video chip for reading and writing.
constexpr std::uint16_t CGTABL = 0x0004, VDP_READ_PORT = 0x0006, VDP_WRITE_PORT = 0x0007;

// The screen: widths, rows, the tables of each mode, the cursor, the colours, the chip's
// registers as the BIOS last wrote them, and the mode.
constexpr std::uint16_t LINL40 = 0xF3AE, LINL32 = 0xF3AF, LINLEN = 0xF3B0, CRTCNT = 0xF3B1, CLIKSW = 0xF3DB;
constexpr std::uint16_t TXTNAM = 0xF3B3, T32NAM = 0xF3BD, GRPNAM = 0xF3C7, MLTNAM = 0xF3D1;
constexpr std::uint16_t CSRY = 0xF3DC, CSRX = 0xF3DD, CNSDFG = 0xF3DE;
constexpr std::uint16_t RG0SAV = 0xF3DF, STATFL = 0xF3E7;
constexpr std::uint16_t FORCLR = 0xF3E9, BAKCLR = 0xF3EA, BDRCLR = 0xF3EB;
constexpr std::uint16_t SCRMOD = 0xFCAF, OLDSCR = 0xFCB0;

// Each mode's five table addresses follow its name table's: name, colour, patterns, sprite
// attributes, sprite patterns (TXTNAM, TXTCOL, TXTCGP, TXTATR, TXTPAT; T32NAM...).
constexpr std::uint16_t TABLE_NAME = 0, TABLE_COLOUR = 2, TABLE_PATTERNS = 4, TABLE_SPRITE_ATTRIBUTES = 6,
                        TABLE_SPRITE_PATTERNS = 8;

// The memory and the slots.
constexpr std::uint16_t HIMEM = 0xFC4A, EXPTBL = 0xFCC1;

// The frame: the frame counter and the hooks the interrupt routine calls.
constexpr std::uint16_t JIFFY = 0xFC9E, H_KEYI = 0xFD9A, H_TIMI = 0xFD9F;
// Every hook, five bytes each, from H.KEYI to the last; each holds RET until a program sets it.
constexpr std::uint16_t HOOKS_START = 0xFD9A, HOOKS_END = 0xFFCA;
constexpr std::uint8_t Z80_RET = 0xC9;

}  // namespace toolset::msxrun
