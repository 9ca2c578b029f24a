#include "sorn.h"

#include <cstdint>

#include "blocks.h"
#include "console.h"
#include "sorn_messages.h"
#include "system_io.h"
#include "text_input.h"

static const char BELL = 7;

// The source being read; large, so kept out of the stack.
static TextInput source;

void write_line(std::string_view line) { console_write_outside(STANDARD_OUTPUT, line); }

void write_commented_line(std::string_view line) {
  console_write(STANDARD_OUTPUT, sorn_text::COMMENT_PREFIX);
  console_write_outside(STANDARD_OUTPUT, line);
}

// Whether the switch (without its "-") is the mode word, in any mix of capitals.
static bool is_mode_word(const char* word, const char* mode) {
  for (; *word != '\0' && *mode != '\0'; ++word, ++mode) {
    char c = *word >= 'A' && *word <= 'Z' ? static_cast<char>(*word - 'A' + 'a') : *word;
    if (c != *mode) return false;
  }
  return *word == '\0' && *mode == '\0';
}

static int show_usage(void) {
  console_write(STANDARD_OUTPUT, sorn_text::HELP_SCREEN);
  return -1;
}

// Hands every piece of the source to the processor; returns the number of the last line.
static std::uint32_t process_source(bool basic_target) {
  std::uint32_t line_number = 0;
  reset_blocks();
  for (std::string_view piece; !(piece = text_input_read(&source)).empty();) {
    ++line_number;
    process_line(piece, basic_target, line_number);
  }
  return line_number;
}

int run_sorn(int argc, char* argv[]) {
  if (argc != 3) return show_usage();
  bool first_is_switch = argv[1][0] == '-';
  if (first_is_switch == (argv[2][0] == '-')) return show_usage();
  const char* mode = (first_is_switch ? argv[1] : argv[2]) + 1;
  const char* file_name = first_is_switch ? argv[2] : argv[1];
  bool basic_target = is_mode_word(mode, "basic");
  if (!basic_target && !is_mode_word(mode, "cpm")) return show_usage();

  if (text_input_open(&source, file_name) != 0) {
    console_print(STANDARD_ERROR, sorn_text::CANNOT_OPEN, file_name, BELL);
    return -1;
  }
  // Writing into the source while reading it would read the output again, without end.
  if (system_same_storage(source.handle, STANDARD_OUTPUT_HANDLE)) {
    text_input_close(&source);
    console_print(STANDARD_ERROR, sorn_text::OUTPUT_IS_INPUT, file_name, BELL);
    return -1;
  }
  console_write(STANDARD_OUTPUT, basic_target ? sorn_text::BASIC_EQU_LINES : sorn_text::CPM_EQU_LINES);
  std::uint32_t last_line = process_source(basic_target);
  text_input_close(&source);
  if (source.failed) {
    console_print(STANDARD_ERROR, sorn_text::CANNOT_READ, file_name, BELL);
    return -1;
  }
  if (block_depth != 0) console_print(STANDARD_ERROR, sorn_text::SOURCE_END_IN_BLOCK, static_cast<int>(last_line));
  return 0;
}

int finish_sorn(int status) {
  if (console_finish() == 0) return status;
  console_print(STANDARD_ERROR, sorn_text::CANNOT_WRITE, BELL);
  return -1;
}
