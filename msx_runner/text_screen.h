// The screen as the BIOS keeps it: the four modes of MSX1 set up in the video chip as INITXT,
// INIT32, INIGRP and INIMLT set them up, and the text that CHPUT writes into the name table of
// SCREEN 0 and 1 with the BIOS's control set, the cursor in CSRX and CSRY.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolset::msxrun {

struct Machine;

// What CHPUT takes the next byte as: a character, or part of an escape sequence or of a graphic
// character (01H and the code).
enum class Expecting : std::uint8_t {
  CHARACTER,
  ESCAPE_LETTER,
  ESCAPE_Y_ROW,
  ESCAPE_Y_COLUMN,
  ESCAPE_ARGUMENT,
  GRAPHIC
};

struct TextScreen {
  Expecting expecting;
  std::uint8_t row;  // ESC Y: the row given
};

// The screen modes as the BIOS numbers them.
enum ScreenNumber : unsigned { SCREEN_0, SCREEN_1, SCREEN_2, SCREEN_3 };

// The screen as each kind of program finds it: the work area of the screen as the BIOS sets it
// at start-up (the tables' addresses, the widths, 24 rows, white on dark blue), the chip's
// registers as it leaves them, and the mode: SCREEN 0 after WIDTH 39 for MSX-BASIC and MSX-DOS,
// SCREEN 1 for a cartridge's INIT. The frame interrupt is on, but under MSX-DOS.
void set_screen_as_basic_leaves_it(Machine& machine);
void set_screen_as_msx_dos_leaves_it(Machine& machine);
void set_screen_as_start_up_leaves_it(Machine& machine);

// Writes the register of the video chip and its copy in RG0SAV-RG7SAV, as WRTVDP does.
void write_video_register(Machine& machine, unsigned which, std::uint8_t value);

// Sets the screen up in the mode as INITXT, INIT32, INIGRP or INIMLT does.
void set_screen_mode(Machine& machine, ScreenNumber mode);

// Clears the screen of the mode and puts the cursor home, as CLS does.
void clear_screen(Machine& machine);

// Gives the screen the colours of FORCLR, BAKCLR and BDRCLR, as CHGCLR does.
void apply_colours(Machine& machine);

// Hides every sprite, as CLRSPR does.
void clear_sprite_table(Machine& machine);

// Prints the byte as CHPUT does; returns whether it belongs to what the program
// printed on standard output (not a byte of an escape sequence).
bool print_on_screen(Machine& machine, std::uint8_t byte);

// The text of the screen for -s: one line for each row of a text mode (trailing blanks cut,
// printable ASCII as it is, any other code as \xHH), or one line naming a graphic mode. Returns
// the length written into text; SCREEN_TEXT_CAPACITY always suffices.
constexpr std::size_t SCREEN_TEXT_CAPACITY = 24 * (40 * 4 + 1) + 64;
std::size_t screen_text(const Machine& machine, char* text);

}  // namespace toolset::msxrun
