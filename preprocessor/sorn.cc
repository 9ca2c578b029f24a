#include "sorn.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "blocks.h"
#include "console.h"
#include "sorn_messages.h"
#include "system_io.h"
#include "text_input.h"

namespace sorn {
namespace {

const char BELL = 7;

// Whether the switch (without its "-") is the mode word, in any mix of capitals.
bool is_mode_word(const char* word, const char* mode) {
  for (; *word != '\0' && *mode != '\0'; ++word, ++mode) {
    char c = *word >= 'A' && *word <= 'Z' ? static_cast<char>(*word - 'A' + 'a') : *word;
    if (c != *mode) return false;
  }
  return *word == '\0' && *mode == '\0';
}

int show_usage(void) {
  console_write(STANDARD_OUTPUT, text::HELP_SCREEN);
  return -1;
}

void give_warnings(const Decision& decision, std::uint64_t line_number) {
  for (Warning warning : decision.warnings) {
    if (warning != Warning::NONE) {
      console_print(STANDARD_ERROR, text::warning_text(warning), static_cast<unsigned long long>(line_number));
    }
  }
}

// Writes a piece as the processor decided, with its warnings in their place.
void write_piece(std::string_view piece, const Decision& decision, std::uint64_t line_number) {
  if (!decision.warnings_follow_line) give_warnings(decision, line_number);
  if (decision.fate == Fate::COMMENTED) console_write(STANDARD_OUTPUT, text::COMMENT_PREFIX);
  if (decision.fate != Fate::LEFT_OUT) console_write_outside(STANDARD_OUTPUT, piece);
  if (decision.warnings_follow_line) give_warnings(decision, line_number);
}

// Writes text[from, to): a run of pieces that go out unchanged, when there is any.
void write_run(const char* from, const char* to) {
  if (to > from) console_write_outside(STANDARD_OUTPUT, std::string_view(from, static_cast<std::size_t>(to - from)));
}

}  // namespace

// Pieces that go out unchanged and without a warning are written together, a whole run of them
// at once.
std::uint64_t process_pieces(
    BlockState& blocks, std::string_view pieces, bool basic_target, std::uint64_t line_number) {
  PieceSplitter splitter = split_pieces(pieces);
  const char* run_start = pieces.data();
  for (std::string_view piece; !(piece = next_piece(&splitter)).empty();) {
    ++line_number;
    Decision decision = decide_piece(blocks, piece, basic_target);
    if (decision.fate == Fate::WRITTEN && decision.warnings[0] == Warning::NONE) continue;
    write_run(run_start, piece.data());
    write_piece(piece, decision, line_number);
    run_start = piece.data() + piece.size();
  }
  write_run(run_start, pieces.data() + pieces.size());
  return line_number;
}

namespace {

// Processes the whole source; returns the number of its last line.
std::uint64_t process_source(SornRun& run, bool basic_target) {
  std::uint64_t line_number = 0;
  reset_blocks(run.blocks);
  for (std::string_view pieces; !(pieces = text_input_read_pieces(&run.source)).empty();) {
    line_number = process_pieces(run.blocks, pieces, basic_target, line_number);
  }
  return line_number;
}

}  // namespace

int run_sorn(SornRun& run, int argc, char* argv[]) {
  if (argc != 3) return show_usage();
  bool first_is_switch = argv[1][0] == '-';
  if (first_is_switch == (argv[2][0] == '-')) return show_usage();
  const char* mode = (first_is_switch ? argv[1] : argv[2]) + 1;
  const char* file_name = first_is_switch ? argv[2] : argv[1];
  bool basic_target = is_mode_word(mode, "basic");
  if (!basic_target && !is_mode_word(mode, "cpm")) return show_usage();

  TextInput& source = run.source;
  if (text_input_open(&source, file_name) != 0) {
    console_print(STANDARD_ERROR, text::CANNOT_OPEN, file_name, BELL);
    return -1;
  }
  // Writing into the source while reading it would read the output again, without end.
  if (system_same_storage(source.handle, STANDARD_OUTPUT_HANDLE)) {
    text_input_close(&source);
    console_print(STANDARD_ERROR, text::OUTPUT_IS_INPUT, file_name, BELL);
    return -1;
  }
  console_write(STANDARD_OUTPUT, basic_target ? text::BASIC_EQU_LINES : text::CPM_EQU_LINES);
  std::uint64_t last_line = process_source(run, basic_target);
  text_input_close(&source);
  if (source.failed) {
    console_print(STANDARD_ERROR, text::CANNOT_READ, file_name, BELL);
    return -1;
  }
  if (run.blocks.block_depth != 0) {
    console_print(STANDARD_ERROR, text::SOURCE_END_IN_BLOCK, static_cast<unsigned long long>(last_line));
  }
  return 0;
}

int finish_sorn(int status) {
  if (console_finish() == 0) return status;
  console_print(STANDARD_ERROR, text::CANNOT_WRITE, BELL);
  console_finish();
  return -1;
}

}  // namespace sorn
