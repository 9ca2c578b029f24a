#include "sorn.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "blocks.h"
#include "console.h"
#include "sorn_messages.h"
#include "system_io.h"
#include "text_input.h"
#include "warning_texts.h"

namespace toolset::sorn {
namespace {

// Whether the switch (without its "-") is the mode word, in any mix of capitals.
bool is_mode_word(const char* word, const char* mode) {
  for (; *word != '\0' && *mode != '\0'; ++word, ++mode) {
    char c = *word >= 'A' && *word <= 'Z' ? static_cast<char>(*word - 'A' + 'a') : *word;
    if (c != *mode) return false;
  }
  return *word == '\0' && *mode == '\0';
}

int show_usage() {
  print(STANDARD_OUTPUT, help_screen);
  return STATUS_FAILED;
}

void give_warnings(const Decision& decision, std::uint64_t line_number) {
  for (Warning warning : decision.warnings) {
    if (const WarningText* message = warning_text(warning)) {
      print(STANDARD_ERROR, *message, static_cast<unsigned long long>(line_number));
    }
  }
}

// Writes a piece as the processor decided, with its warnings in their place.
void write_piece(std::string_view piece, const Decision& decision, std::uint64_t line_number) {
  if (!decision.warnings_follow_line) give_warnings(decision, line_number);
  if (decision.fate == Fate::COMMENTED) print(STANDARD_OUTPUT, comment_prefix);
  if (decision.fate != Fate::LEFT_OUT) platform::console_write_outside(STANDARD_OUTPUT, piece);
  if (decision.warnings_follow_line) give_warnings(decision, line_number);
}

// Writes text[from, to): pieces that go out unchanged, when there are any.
void write_unchanged(const char* from, const char* to) {
  if (to <= from) return;
  platform::console_write_outside(STANDARD_OUTPUT, std::string_view(from, static_cast<std::size_t>(to - from)));
}

}  // namespace

// Pieces that go out unchanged and without a warning are written together, as many of them as
// follow one another at once.
std::uint64_t process_pieces(
    BlockState& blocks, std::string_view pieces, bool basic_target, std::uint64_t line_number) {
  platform::PieceSplitter splitter = platform::split_pieces(pieces);
  const char* unchanged_start = pieces.data();
  for (std::string_view piece; !(piece = platform::next_piece(splitter)).empty();) {
    ++line_number;
    Decision decision = decide_piece(blocks, piece, basic_target);
    if (decision.fate == Fate::WRITTEN && decision.warnings[0] == Warning::NONE) continue;
    write_unchanged(unchanged_start, piece.data());
    write_piece(piece, decision, line_number);
    unchanged_start = piece.data() + piece.size();
  }
  write_unchanged(unchanged_start, pieces.data() + pieces.size());
  return line_number;
}

namespace {

// Processes the whole source; returns the number of its last line.
std::uint64_t process_source(SornRun& run, bool basic_target) {
  std::uint64_t line_number = 0;
  reset_blocks(run.blocks);
  for (std::string_view pieces; !(pieces = platform::text_input_read_pieces(run.source)).empty();) {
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

  platform::TextInput& source = run.source;
  if (platform::text_input_open(source, file_name) != 0) {
    print(STANDARD_ERROR, cannot_open, file_name);
    return STATUS_FAILED;
  }
  // Writing into the source while reading it would read the output again, without end.
  if (platform::system_same_storage(source.handle, platform::STANDARD_OUTPUT_HANDLE)) {
    platform::text_input_close(source);
    print(STANDARD_ERROR, output_is_input, file_name);
    return STATUS_FAILED;
  }
  print(STANDARD_OUTPUT, basic_target ? basic_equ_lines : cpm_equ_lines);
  std::uint64_t last_line = process_source(run, basic_target);
  platform::text_input_close(source);
  if (source.failed) {
    print(STANDARD_ERROR, cannot_read, file_name);
    return STATUS_FAILED;
  }
  if (run.blocks.block_depth != 0) {
    print(STANDARD_ERROR, source_end_in_block, static_cast<unsigned long long>(last_line));
  }
  return STATUS_DONE;
}

int finish_sorn(int status) {
  if (platform::console_finish() == 0) return status;
  print(STANDARD_ERROR, cannot_write);
  platform::console_finish();
  return STATUS_FAILED;
}

}  // namespace toolset::sorn
