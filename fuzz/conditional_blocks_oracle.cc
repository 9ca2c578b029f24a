/*
 * Works out what sorn must write by replaying the source piece by piece through a small state
 * machine. expected_sorn_output starts the output with the target's EQU lines and hands each text
 * piece to Processing::add_line, which reads the first word, opens or closes blocks on a stack of
 * active flags, and writes the piece either as it is or behind the comment prefix. Warnings go to
 * the error text with the current line number. A block still open at the end adds one last
 * warning, and both texts then get CR LF line ends.
 */
#include "conditional_blocks_oracle.h"

#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "text_bytes.h"
#include "warning_texts.h"

namespace {

constexpr std::size_t WORD_MAX = 101;  // a longer word is cut, and then matches no keyword
constexpr std::size_t STACK_BLOCKS = 100;

struct Word {
  std::string text;       // lower-cased
  std::size_t end;        // position after it
  bool reaches_line_end;  // nothing but the end of the line follows it
};

std::size_t skip_blanks(const std::string& line, std::size_t position) {
  while (position < line.size() && (line[position] == ' ' || line[position] == '\t')) ++position;
  return position;
}

Word word_at(const std::string& line, std::size_t position) {
  Word word{"", skip_blanks(line, position), false};
  // The loop can stop at WORD_MAX characters without setting reaches_line_end, so a cut word never
  // counts as ending the line.
  while (word.text.size() < WORD_MAX) {
    // Positions past the end read as NUL, so a piece without a line feed (the last one, or one cut
    // at 999 characters) ends its word just as a line feed would.
    char c = word.end < line.size() ? line[word.end] : '\0';
    if (c == ' ' || c == '\t') break;
    if (c == '\0' || c == '\n') {
      word.reaches_line_end = true;
      break;
    }
    // Only A-Z is lowered; every other byte is kept as it is.
    word.text += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    ++word.end;
  }
  return word;
}

// The state of a run through the source, and what it has written so far.
struct Processing {
  bool basic_target = false;
  std::vector<bool> open_blocks;  // whether each open block is active, innermost last
  std::uint64_t line_number = 0;
  std::string out;
  std::string err;

  // True at the top level. Because open_if_block ANDs its condition with this, an inactive outer
  // block makes every block inside it inactive too.
  bool enclosing() const { return open_blocks.empty() || open_blocks.back(); }

  void write(const std::string& line, bool as_it_is) {
    // Each piece keeps its own line feed, so plain concatenation rebuilds the lines.
    out += (as_it_is ? "" : toolset::sorn::comment_prefix.text) + line;
  }

  void warn(const toolset::sorn::WarningText& warning) {
    char text[200];
    // The warning text is a format that takes the line number as an unsigned long long; snprintf
    // cuts it at 199 characters.
    std::snprintf(text, sizeof text, warning.text, static_cast<unsigned long long>(line_number));
    err += text;
  }

  void open_block(const std::string& line, bool active) {
    // Past 100 open blocks this only warns; the block is still written and pushed, so nesting
    // never stops.
    if (open_blocks.size() >= STACK_BLOCKS) warn(toolset::sorn::nested_too_deep);
    write(line, active);
    open_blocks.push_back(active);
  }

  void close_block(const std::string& line) {
    // A stray ENDIF is warned about and its piece is never written; this is the only case in which
    // a piece is left out.
    if (open_blocks.empty()) {
      warn(toolset::sorn::stray_endif);
      return;
    }
    bool was_active = open_blocks.back();
    open_blocks.pop_back();
    // The ENDIF is written or commented according to the block it closes, not the block around it.
    write(line, was_active);
  }

  // The condition of an IF line whose first word "if" ends before a blank.
  void open_if_block(const std::string& line, const Word& if_word) {
    Word argument = word_at(line, if_word.end);
    bool negated = argument.text == "not";
    // IF NOT with nothing after it is warned about, and the block then takes the enclosing state,
    // as though the condition held.
    if (negated && argument.reaches_line_end) {
      warn(toolset::sorn::if_not_without_argument);
      open_block(line, enclosing());
      return;
    }
    if (negated) argument = word_at(line, argument.end);
    bool holds = true;
    // Example: with the BASIC target and IF NOT CPM, negated is true, so holds = (true == true) =
    // true. Any other argument leaves holds true.
    if (argument.text == "cpm") holds = basic_target == negated;
    if (argument.text == "basic") holds = basic_target != negated;
    open_block(line, enclosing() && holds);
  }

  void add_line(const std::string& line) {
    ++line_number;
    Word first = word_at(line, 0);
    // END is written as it is even inside an inactive block; it only gets a warning when some
    // block is open.
    if (first.text == "end") {
      write(line, true);
      if (!open_blocks.empty()) warn(toolset::sorn::end_in_block);
    } else if (first.text == "endif") {
      close_block(line);
    } else if (first.text == "if" && first.reaches_line_end) {
      warn(toolset::sorn::if_without_argument);
      open_block(line, enclosing());
    } else if (first.text == "if") {
      open_if_block(line, first);
    } else {
      write(line, enclosing());
    }
  }
};

}  // namespace

SornOutput expected_sorn_output(const std::uint8_t* source, std::size_t size, bool basic_target) {
  Processing run;
  run.basic_target = basic_target;
  run.out = basic_target ? toolset::sorn::basic_equ_lines.text : toolset::sorn::cpm_equ_lines.text;
  for (const std::string& piece : text_pieces(source, size)) run.add_line(piece);
  // This warning carries the number of the last line read.
  if (!run.open_blocks.empty()) run.warn(toolset::sorn::source_end_in_block);
  return SornOutput{crlf(run.out), crlf(run.err)};
}
