#include "text_screen.h"

#include <cstring>

#include "font.h"
#include "msx_machine.h"
#include "served_calls.h"
#include "work_area.h"

namespace toolset::msxrun {
namespace {

constexpr std::uint8_t BLANK = 0x20;
constexpr std::size_t SPRITES = 32;
constexpr std::uint8_t SPRITE_HIDDEN = 0xD1;  // a Y below the screen
constexpr unsigned ROWS = 24;

// ---- The video chip through the BIOS ----

std::uint8_t saved_register(const Machine& machine, unsigned which) { return machine.memory[RG0SAV + which]; }

std::uint16_t table(const Machine& machine, std::uint16_t mode_tables, std::uint16_t which) {
  return word_at(machine, static_cast<std::uint16_t>(mode_tables + which));
}

void fill(Machine& machine, std::uint16_t address, std::size_t count, std::uint8_t value) {
  video_set_write_address(machine.video, address);
  for (; count != 0; --count) video_write_data(machine.video, value);
}

void copy_font(Machine& machine, std::uint16_t address) {
  video_set_write_address(machine.video, address);
  for (std::uint8_t byte : FONT) video_write_data(machine.video, byte);
}

std::uint8_t colours(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<std::uint8_t>((foreground & 0x0F) << 4 | (background & 0x0F));
}

// Every sprite below the screen, its pattern its number, its colour the foreground's.
void hide_sprites(Machine& machine, std::uint16_t attributes) {
  video_set_write_address(machine.video, attributes);
  for (std::size_t sprite = 0; sprite < SPRITES; ++sprite) {
    video_write_data(machine.video, SPRITE_HIDDEN);
    video_write_data(machine.video, 0);
    video_write_data(machine.video, static_cast<std::uint8_t>(sprite));
    video_write_data(machine.video, machine.memory[FORCLR]);
  }
}

// Registers 0 and 1 for the mode: the mode bits as the mode has them, every other bit as the
// BIOS last wrote it.
void set_mode_registers(Machine& machine, std::uint8_t mode_bit_0, std::uint8_t mode_bits_1) {
  write_video_register(machine, 0, static_cast<std::uint8_t>((saved_register(machine, 0) & 0xF1) | mode_bit_0));
  write_video_register(machine, 1, static_cast<std::uint8_t>((saved_register(machine, 1) & 0xE7) | mode_bits_1));
}

// Registers 2 to 6 from the mode's table addresses in the work area; the masks of graphic 2's
// colour and pattern tables all set.
void set_table_registers(Machine& machine, std::uint16_t mode_tables, bool graphic_2) {
  write_video_register(machine, 2, static_cast<std::uint8_t>(table(machine, mode_tables, TABLE_NAME) >> 10));
  std::uint8_t colour = static_cast<std::uint8_t>(table(machine, mode_tables, TABLE_COLOUR) >> 6);
  std::uint8_t patterns = static_cast<std::uint8_t>(table(machine, mode_tables, TABLE_PATTERNS) >> 11);
  write_video_register(machine, 3, graphic_2 ? colour | 0x7F : colour);
  write_video_register(machine, 4, graphic_2 ? patterns | 0x03 : patterns);
  write_video_register(
      machine, 5, static_cast<std::uint8_t>(table(machine, mode_tables, TABLE_SPRITE_ATTRIBUTES) >> 7));
  write_video_register(machine, 6, static_cast<std::uint8_t>(table(machine, mode_tables, TABLE_SPRITE_PATTERNS) >> 11));
}

void home_cursor(Machine& machine) { machine.memory[CSRX] = machine.memory[CSRY] = 1; }

void set_text_1(Machine& machine) {
  set_mode_registers(machine, 0, R1_TEXT);
  write_video_register(machine, 2, static_cast<std::uint8_t>(table(machine, TXTNAM, TABLE_NAME) >> 10));
  write_video_register(machine, 4, static_cast<std::uint8_t>(table(machine, TXTNAM, TABLE_PATTERNS) >> 11));
  copy_font(machine, table(machine, TXTNAM, TABLE_PATTERNS));
  machine.memory[LINLEN] = machine.memory[LINL40];
}

void set_graphic_1(Machine& machine) {
  set_mode_registers(machine, 0, 0);
  set_table_registers(machine, T32NAM, false);
  copy_font(machine, table(machine, T32NAM, TABLE_PATTERNS));
  fill(machine, table(machine, T32NAM, TABLE_COLOUR), 32, colours(machine.memory[FORCLR], machine.memory[BAKCLR]));
  hide_sprites(machine, table(machine, T32NAM, TABLE_SPRITE_ATTRIBUTES));
  machine.memory[LINLEN] = machine.memory[LINL32];
}

void set_graphic_2(Machine& machine) {
  set_mode_registers(machine, R0_GRAPHIC_2, 0);
  set_table_registers(machine, GRPNAM, true);
  // Each third of the name table names the 256 patterns of its own third.
  video_set_write_address(machine.video, table(machine, GRPNAM, TABLE_NAME));
  for (unsigned cell = 0; cell < 3 * 256; ++cell) video_write_data(machine.video, static_cast<std::uint8_t>(cell));
  hide_sprites(machine, table(machine, GRPNAM, TABLE_SPRITE_ATTRIBUTES));
}

void set_multicolour(Machine& machine) {
  set_mode_registers(machine, 0, R1_MULTICOLOUR);
  set_table_registers(machine, MLTNAM, false);
  // Four rows of cells name the same 32 patterns, each drawing two rows of blocks.
  video_set_write_address(machine.video, table(machine, MLTNAM, TABLE_NAME));
  for (unsigned row = 0; row < ROWS; ++row) {
    for (unsigned column = 0; column < 32; ++column) {
      video_write_data(machine.video, static_cast<std::uint8_t>(row / 4 * 32 + column));
    }
  }
  hide_sprites(machine, table(machine, MLTNAM, TABLE_SPRITE_ATTRIBUTES));
}

// ---- At the start ----

// The tables of each mode, in the order of the work area from TXTNAM on: name, colour,
// patterns, sprite attributes, sprite patterns.
constexpr std::uint16_t MODE_TABLES[] = {
    0x0000, 0x0000, 0x0800, 0x0000, 0x0000,  // SCREEN 0
    0x1800, 0x2000, 0x0000, 0x1B00, 0x3800,  // SCREEN 1
    0x1800, 0x2000, 0x0000, 0x1B00, 0x3800,  // SCREEN 2
    0x0800, 0x0000, 0x0000, 0x1B00, 0x3800,  // SCREEN 3
};
// The registers as the BIOS leaves them after start-up: SCREEN 1, the screen and the frame
// interrupt on, white on dark blue.
constexpr std::uint8_t START_REGISTERS[VIDEO_REGISTERS] = {0x00, 0xE0, 0x06, 0x80, 0x00, 0x36, 0x07, 0xF4};
constexpr std::uint8_t WIDTH_39 = 39, WIDTH_29 = 29;

void set_up_screen(Machine& machine, ScreenNumber mode) {
  std::uint16_t address = TXTNAM;
  for (std::uint16_t value : MODE_TABLES) {
    set_system_word(machine, address, value);
    address = static_cast<std::uint16_t>(address + 2);
  }
  machine.memory[LINL40] = WIDTH_39;
  machine.memory[LINL32] = WIDTH_29;
  machine.memory[CRTCNT] = ROWS;
  machine.memory[FORCLR] = 15;
  machine.memory[BAKCLR] = 4;
  machine.memory[BDRCLR] = 4;
  for (unsigned which = 0; which < VIDEO_REGISTERS; ++which)
    write_video_register(machine, which, START_REGISTERS[which]);
  set_screen_mode(machine, mode);
}

// ---- The text ----

bool is_text_mode(const Machine& machine) { return machine.memory[SCRMOD] <= SCREEN_1; }

// The text screen's geometry: the name table, its columns, and the window of LINLEN columns that
// the cursor moves in, centred in them.
struct TextWindow {
  std::uint16_t names;
  unsigned columns;
  unsigned width;
  unsigned rows;
  unsigned margin;
};

TextWindow text_window(const Machine& machine) {
  bool text_1 = machine.memory[SCRMOD] == SCREEN_0;
  unsigned columns = text_1 ? 40 : 32;
  unsigned width = machine.memory[LINLEN];
  if (width < 1) width = 1;
  if (width > columns) width = columns;
  unsigned rows = machine.memory[CRTCNT];
  if (rows < 1 || rows > ROWS) rows = ROWS;
  return {table(machine, text_1 ? TXTNAM : T32NAM, TABLE_NAME), columns, width, rows, (columns - width + 1) / 2};
}

std::uint16_t cell_address(const TextWindow& window, unsigned x, unsigned y) {
  return static_cast<std::uint16_t>(window.names + (y - 1) * window.columns + window.margin + (x - 1));
}

void put_cell(Machine& machine, const TextWindow& window, unsigned x, unsigned y, std::uint8_t character) {
  video_set_write_address(machine.video, cell_address(window, x, y));
  video_write_data(machine.video, character);
}

std::uint8_t cell(const Machine& machine, const TextWindow& window, unsigned x, unsigned y) {
  return machine.video.vram[cell_address(window, x, y) & (VRAM_SIZE - 1)];
}

// The cursor, kept within the window.
struct Cursor {
  unsigned x;
  unsigned y;
};

Cursor cursor(const Machine& machine, const TextWindow& window) {
  unsigned x = machine.memory[CSRX], y = machine.memory[CSRY];
  if (x < 1) x = 1;
  if (x > window.width) x = window.width;
  if (y < 1) y = 1;
  if (y > window.rows) y = window.rows;
  return {x, y};
}

void set_cursor(Machine& machine, Cursor at) {
  machine.memory[CSRX] = static_cast<std::uint8_t>(at.x);
  machine.memory[CSRY] = static_cast<std::uint8_t>(at.y);
}

void clear_line(Machine& machine, const TextWindow& window, unsigned y, unsigned from_x) {
  for (unsigned x = from_x; x <= window.width; ++x) put_cell(machine, window, x, y, BLANK);
}

// Moves the rows from the one below `first` up by one, the last row cleared.
void scroll_up(Machine& machine, const TextWindow& window, unsigned first) {
  for (unsigned y = first; y < window.rows; ++y) {
    for (unsigned x = 1; x <= window.width; ++x) put_cell(machine, window, x, y, cell(machine, window, x, y + 1));
  }
  clear_line(machine, window, window.rows, 1);
}

// Moves the rows from `first` down by one, the row `first` cleared.
void scroll_down(Machine& machine, const TextWindow& window, unsigned first) {
  for (unsigned y = window.rows; y > first; --y) {
    for (unsigned x = 1; x <= window.width; ++x) put_cell(machine, window, x, y, cell(machine, window, x, y - 1));
  }
  clear_line(machine, window, first, 1);
}

void line_feed(Machine& machine, const TextWindow& window, Cursor& at) {
  if (at.y < window.rows) {
    ++at.y;
  } else {
    scroll_up(machine, window, 1);
  }
}

void clear_text(Machine& machine, const TextWindow& window) {
  for (unsigned y = 1; y <= window.rows; ++y) clear_line(machine, window, y, 1);
}

// A character shown at the cursor, which moves on, to the next line after the last column.
void show(Machine& machine, const TextWindow& window, Cursor& at, std::uint8_t character) {
  put_cell(machine, window, at.x, at.y, character);
  if (++at.x > window.width) {
    at.x = 1;
    line_feed(machine, window, at);
  }
}

void control(Machine& machine, const TextWindow& window, Cursor& at, std::uint8_t code) {
  switch (code) {
    case 0x08:  // back
      if (at.x > 1) {
        --at.x;
      } else if (at.y > 1) {
        at.x = window.width;
        --at.y;
      }
      break;
    case 0x09:  // to the next column after a multiple of eight
      do {
        show(machine, window, at, BLANK);
      } while ((at.x - 1) % 8 != 0);
      break;
    case 0x0A: line_feed(machine, window, at); break;
    case 0x0B: at = {1, 1}; break;
    case 0x0C:
      clear_text(machine, window);
      at = {1, 1};
      break;
    case 0x0D: at.x = 1; break;
    case 0x1C:
      if (at.x < window.width) {
        ++at.x;
      } else if (at.y < window.rows) {
        at.x = 1;
        ++at.y;
      }
      break;
    case 0x1D: control(machine, window, at, 0x08); break;
    case 0x1E:
      if (at.y > 1) --at.y;
      break;
    case 0x1F:
      if (at.y < window.rows) ++at.y;
      break;
    default: break;
  }
}

// The letter after ESC; returns what the bytes after it are.
Expecting escape(Machine& machine, const TextWindow& window, Cursor& at, std::uint8_t letter) {
  switch (letter) {
    case 'A': control(machine, window, at, 0x1E); break;
    case 'B': control(machine, window, at, 0x1F); break;
    case 'C': control(machine, window, at, 0x1C); break;
    case 'D': control(machine, window, at, 0x1D); break;
    case 'E':
    case 'j': control(machine, window, at, 0x0C); break;
    case 'H': at = {1, 1}; break;
    case 'J':
      clear_line(machine, window, at.y, at.x);
      for (unsigned y = at.y + 1; y <= window.rows; ++y) clear_line(machine, window, y, 1);
      break;
    case 'K': clear_line(machine, window, at.y, at.x); break;
    case 'L':
      scroll_down(machine, window, at.y);
      at.x = 1;
      break;
    case 'M':
      scroll_up(machine, window, at.y);
      at.x = 1;
      break;
    case 'Y': return Expecting::ESCAPE_Y_ROW;
    case 'x':
    case 'y': return Expecting::ESCAPE_ARGUMENT;
    default: break;
  }
  return Expecting::CHARACTER;
}

// ESC Y: the row and the column, each 20H more than its number from 0.
void locate(const TextWindow& window, Cursor& at, std::uint8_t row, std::uint8_t column) {
  unsigned y = row >= 0x20 ? row - 0x20u + 1 : 1;
  unsigned x = column >= 0x20 ? column - 0x20u + 1 : 1;
  at = {x > window.width ? window.width : x, y > window.rows ? window.rows : y};
}

// Takes the byte on the screen; returns what the next byte is.
Expecting take(Machine& machine, const TextWindow& window, Cursor& at, std::uint8_t byte) {
  switch (machine.screen.expecting) {
    case Expecting::ESCAPE_LETTER: return escape(machine, window, at, byte);
    case Expecting::ESCAPE_Y_ROW: machine.screen.row = byte; return Expecting::ESCAPE_Y_COLUMN;
    case Expecting::ESCAPE_Y_COLUMN: locate(window, at, machine.screen.row, byte); return Expecting::CHARACTER;
    case Expecting::ESCAPE_ARGUMENT: return Expecting::CHARACTER;
    case Expecting::GRAPHIC:
      show(machine, window, at, static_cast<std::uint8_t>(byte & 0x1F));
      return Expecting::CHARACTER;
    case Expecting::CHARACTER: break;
  }
  if (byte == 0x1B) return Expecting::ESCAPE_LETTER;
  if (byte == 0x01) return Expecting::GRAPHIC;
  if (byte < 0x20) {
    control(machine, window, at, byte);
  } else {
    show(machine, window, at, byte);
  }
  return Expecting::CHARACTER;
}

// ---- The text of the screen ----

void append(char*& to, const char* text) {
  while (*text != '\0') *to++ = *text++;
}

void append_character(char*& to, std::uint8_t code) {
  constexpr char HEX[] = "0123456789ABCDEF";
  if (code >= 0x20 && code < 0x7F) {
    *to++ = static_cast<char>(code);
    return;
  }
  *to++ = '\\';
  *to++ = 'x';
  *to++ = HEX[code >> 4];
  *to++ = HEX[code & 0x0F];
}

}  // namespace

void set_screen_as_basic_leaves_it(Machine& machine) { set_up_screen(machine, SCREEN_0); }

void set_screen_as_msx_dos_leaves_it(Machine& machine) {
  set_up_screen(machine, SCREEN_0);
  write_video_register(machine, 1, static_cast<std::uint8_t>(saved_register(machine, 1) & ~R1_INTERRUPT));
}

void set_screen_as_start_up_leaves_it(Machine& machine) { set_up_screen(machine, SCREEN_1); }

void write_video_register(Machine& machine, unsigned which, std::uint8_t value) {
  machine.memory[RG0SAV + which] = value;
  video_set_register(machine.video, which, value);
}

void set_screen_mode(Machine& machine, ScreenNumber mode) {
  machine.memory[SCRMOD] = static_cast<std::uint8_t>(mode);
  switch (mode) {
    case SCREEN_0: set_text_1(machine); break;
    case SCREEN_1: set_graphic_1(machine); break;
    case SCREEN_2: set_graphic_2(machine); break;
    case SCREEN_3: set_multicolour(machine); break;
  }
  clear_screen(machine);
}

void clear_screen(Machine& machine) {
  switch (machine.memory[SCRMOD]) {
    case SCREEN_0:
    case SCREEN_1: {
      TextWindow window = text_window(machine);
      fill(machine, window.names, window.columns * ROWS, BLANK);
      home_cursor(machine);
      break;
    }
    case SCREEN_2:
      fill(machine, table(machine, GRPNAM, TABLE_PATTERNS), 0x1800, 0);
      fill(machine, table(machine, GRPNAM, TABLE_COLOUR), 0x1800, machine.memory[BAKCLR]);
      break;
    default:
      fill(machine, table(machine, MLTNAM, TABLE_PATTERNS), 0x0800,
          colours(machine.memory[BAKCLR], machine.memory[BAKCLR]));
      break;
  }
}

void apply_colours(Machine& machine) {
  write_video_register(machine, 7, colours(machine.memory[FORCLR], machine.memory[BDRCLR]));
  if (machine.memory[SCRMOD] == SCREEN_1) {
    fill(machine, table(machine, T32NAM, TABLE_COLOUR), 32, colours(machine.memory[FORCLR], machine.memory[BAKCLR]));
  }
}

void clear_sprite_table(Machine& machine) {
  std::uint16_t mode_tables = machine.memory[SCRMOD] == SCREEN_2   ? GRPNAM
                              : machine.memory[SCRMOD] == SCREEN_3 ? MLTNAM
                                                                   : T32NAM;
  fill(machine, table(machine, mode_tables, TABLE_SPRITE_PATTERNS), 0x0800, 0);
  hide_sprites(machine, table(machine, mode_tables, TABLE_SPRITE_ATTRIBUTES));
}

bool print_on_screen(Machine& machine, std::uint8_t character) {
  Expecting expecting = machine.screen.expecting;
  bool printed = character != 0x1B && (expecting == Expecting::CHARACTER || expecting == Expecting::GRAPHIC);
  if (!is_text_mode(machine)) {
    machine.screen.expecting = Expecting::CHARACTER;
    return true;
  }
  TextWindow window = text_window(machine);
  Cursor at = cursor(machine, window);
  machine.screen.expecting = take(machine, window, at, character);
  set_cursor(machine, at);
  return printed;
}

std::size_t screen_text(const Machine& machine, char* text) {
  char* to = text;
  unsigned columns = 0;
  switch (video_mode(machine.video)) {
    case ScreenMode::TEXT_1: columns = 40; break;
    case ScreenMode::GRAPHIC_1: columns = 32; break;
    case ScreenMode::GRAPHIC_2: append(to, "(graphic 2, SCREEN 2: no text)\n"); break;
    case ScreenMode::MULTICOLOUR: append(to, "(multicolour, SCREEN 3: no text)\n"); break;
    case ScreenMode::UNDEFINED: append(to, "(a mode the chip does not define: no text)\n"); break;
  }
  std::uint16_t names = name_table(machine.video);
  for (unsigned row = 0; columns != 0 && row < ROWS; ++row) {
    const std::uint8_t* line = machine.video.vram + ((names + row * columns) & (VRAM_SIZE - 1));
    unsigned length = columns;
    while (length > 0 && line[length - 1] == BLANK) --length;
    for (unsigned column = 0; column < length; ++column) append_character(to, line[column]);
    *to++ = '\n';
  }
  return static_cast<std::size_t>(to - text);
}

}  // namespace toolset::msxrun
