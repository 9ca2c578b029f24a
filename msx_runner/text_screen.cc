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

// The text screen as CHPUT sees it: the name table and its columns, LINLEN columns of it from a
// margin that centres them, CRTCNT rows, and the cursor, CSRX and CSRY, bytes that CHPUT moves
// as the BIOS does, wrapping at 256 and never checked: a cursor outside the window writes
// outside it, within video memory.
struct TextWindow {
  Machine& machine;
  std::uint16_t names;
  unsigned columns;
  std::uint8_t width;
  std::uint8_t rows;
  unsigned margin;

  std::uint8_t& x() { return machine.memory[CSRX]; }
  std::uint8_t& y() { return machine.memory[CSRY]; }
  void home() { x() = y() = 1; }

  std::uint16_t cell_address(std::uint8_t column, std::uint8_t row) const {
    unsigned offset = static_cast<std::uint8_t>(row - 1) * columns + margin + column - 1;
    return static_cast<std::uint16_t>((names + offset) & (VRAM_SIZE - 1));
  }
  void put(std::uint8_t column, std::uint8_t row, std::uint8_t character) {
    video_set_write_address(machine.video, cell_address(column, row));
    video_write_data(machine.video, character);
  }
  std::uint8_t at(std::uint8_t column, std::uint8_t row) const { return machine.video.vram[cell_address(column, row)]; }

  // Blanks the row from the column to LINLEN.
  void blank(std::uint8_t row, std::uint8_t from) {
    for (unsigned column = from; column <= width; ++column) put(static_cast<std::uint8_t>(column), row, BLANK);
  }
  // Moves each row from `row` + 1 up by one, the last row blanked.
  void delete_row(std::uint8_t row) {
    for (unsigned line = row; line < rows; ++line)
      copy_row(static_cast<std::uint8_t>(line + 1), static_cast<std::uint8_t>(line));
    blank(rows, 1);
  }
  // Moves each row from `row` down by one, the last row lost, the row blanked.
  void insert_row(std::uint8_t row) {
    for (unsigned line = rows; line > row; --line)
      copy_row(static_cast<std::uint8_t>(line - 1), static_cast<std::uint8_t>(line));
    blank(row, 1);
  }
  void copy_row(std::uint8_t from, std::uint8_t to) {
    for (unsigned column = 1; column <= width; ++column) {
      put(static_cast<std::uint8_t>(column), to, at(static_cast<std::uint8_t>(column), from));
    }
  }
  // Clears whole rows of the name table, the margins too.
  void clear() { fill(machine, names, columns * ROWS, BLANK); }

  // The cursor a row down; at the last row or below, the screen scrolls instead.
  void line_feed() {
    if (y() < rows) {
      ++y();
    } else {
      delete_row(1);
    }
  }
  // A character at the cursor, which moves on, to the next row at once after the last column.
  void show(std::uint8_t character) {
    put(x(), y(), character);
    if (++x() > width) {
      x() = 1;
      line_feed();
    }
  }
  void back() {
    if (x() != 1) {
      --x();
    } else if (y() != 1) {
      --y();
      x() = width;
    }
  }
  void tab() {
    do {
      show(BLANK);
    } while ((x() - 1) % 8 != 0);
  }
  void right() {
    if (x() < width) {
      ++x();
    } else if (y() < rows) {
      ++y();
      x() = 1;
    }
  }
  void up() {
    if (y() != 1) --y();
  }
  void down() {
    if (y() < rows) ++y();
  }
  void clear_and_home() {
    clear();
    home();
  }
};

TextWindow text_window(Machine& machine) {
  bool text_1 = machine.memory[SCRMOD] == SCREEN_0;
  unsigned columns = text_1 ? 40 : 32;
  std::uint8_t width = machine.memory[LINLEN];
  unsigned margin = width <= columns ? (columns + 1 - width) / 2 : 0;
  return {
      machine, table(machine, text_1 ? TXTNAM : T32NAM, TABLE_NAME), columns, width, machine.memory[CRTCNT], margin};
}

constexpr std::uint8_t ESCAPE = 0x1B, GRAPHIC_HEADER = 0x01, DELETE = 0x7F;

void control(TextWindow& screen, std::uint8_t code) {
  switch (code) {
    case 0x08:
    case 0x1D: screen.back(); break;
    case 0x09: screen.tab(); break;
    case 0x0A: screen.line_feed(); break;
    case 0x0B: screen.home(); break;
    case 0x0C: screen.clear_and_home(); break;
    case 0x0D: screen.x() = 1; break;
    case 0x1C: screen.right(); break;
    case 0x1E: screen.up(); break;
    case 0x1F: screen.down(); break;
    default: break;  // the bell, and codes that do nothing
  }
}

// The letter after ESC; returns what the bytes after it are.
Expecting escape(TextWindow& screen, std::uint8_t letter) {
  switch (letter) {
    case 'A': screen.up(); break;
    case 'B': screen.down(); break;
    case 'C':
      if (screen.x() < screen.width) ++screen.x();
      break;
    case 'D':
      if (screen.x() > 1) --screen.x();
      break;
    case 'E':
    case 'j': screen.clear_and_home(); break;
    case 'H': screen.home(); break;
    case 'J':
      screen.blank(screen.y(), screen.x());
      for (unsigned row = screen.y() + 1u; row <= screen.rows; ++row) screen.blank(static_cast<std::uint8_t>(row), 1);
      break;
    case 'K': screen.blank(screen.y(), screen.x()); break;
    case 'l':
      screen.blank(screen.y(), 1);
      screen.x() = 1;
      break;
    case 'L':
      screen.insert_row(screen.y());
      screen.x() = 1;
      break;
    case 'M':
      screen.delete_row(screen.y());
      screen.x() = 1;
      break;
    case 'Y': return Expecting::ESCAPE_Y_ROW;
    case 'x':
    case 'y': return Expecting::ESCAPE_ARGUMENT;
    default: break;  // any other letter is taken and does nothing
  }
  return Expecting::CHARACTER;
}

// A byte that is no part of a sequence: a character, a control code or the start of a
// sequence; after the graphic header, itself a header does nothing.
Expecting character(TextWindow& screen, std::uint8_t byte, bool after_header) {
  if (byte == ESCAPE) return Expecting::ESCAPE_LETTER;
  if (byte == GRAPHIC_HEADER) return after_header ? Expecting::CHARACTER : Expecting::GRAPHIC;
  if (byte == DELETE) {
    if (screen.x() != 1) screen.put(screen.x(), screen.y(), BLANK);
  } else if (byte < 0x20) {
    control(screen, byte);
  } else {
    screen.show(byte);
  }
  return Expecting::CHARACTER;
}

// Takes the byte on the screen; returns what the next byte is.
Expecting take(TextWindow& screen, TextScreen& state, std::uint8_t byte) {
  switch (state.expecting) {
    case Expecting::ESCAPE_LETTER: return escape(screen, byte);
    case Expecting::ESCAPE_Y_ROW: state.row = byte; return Expecting::ESCAPE_Y_COLUMN;
    case Expecting::ESCAPE_Y_COLUMN:  // the row and the column, each 1FH more than its number
      screen.y() = static_cast<std::uint8_t>(state.row - 0x1F);
      screen.x() = static_cast<std::uint8_t>(byte - 0x1F);
      return Expecting::CHARACTER;
    case Expecting::ESCAPE_ARGUMENT: return Expecting::CHARACTER;
    case Expecting::GRAPHIC:
      if (byte < 0x40 || byte > 0x5F) return character(screen, byte, true);
      screen.show(static_cast<std::uint8_t>(byte - 0x40));
      return Expecting::CHARACTER;
    case Expecting::CHARACTER: break;
  }
  return character(screen, byte, false);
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
    case SCREEN_1: text_window(machine).clear_and_home(); break;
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

bool print_on_screen(Machine& machine, std::uint8_t byte) {
  Expecting expecting = machine.screen.expecting;
  bool printed = byte != ESCAPE && (expecting == Expecting::CHARACTER || expecting == Expecting::GRAPHIC);
  if (!is_text_mode(machine)) {
    machine.screen.expecting = Expecting::CHARACTER;
    return true;
  }
  TextWindow screen = text_window(machine);
  machine.screen.expecting = take(screen, machine.screen, byte);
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
