#include "blocks.h"

#include <cstddef>
#include <cstring>

#include "console.h"
#include "sorn.h"
#include "sorn_messages.h"

BlockEntry block_stack[BLOCK_STACK_SIZE];
int block_depth = 0;
int excess_depth = 0;
int excess_active = 0;

namespace {

// A word is cut at this length, which makes it longer than any keyword.
constexpr std::size_t WORD_MAX = 101;

struct Word {
  char text[WORD_MAX];
  std::size_t length;
  bool reaches_line_end;  // nothing but the end of the line follows it
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t skip_blanks(std::string_view line, std::size_t position) {
  while (position < line.size() && is_blank(line[position])) ++position;
  return position;
}

// Reads the lower-cased word at the position and moves the position past it.
Word read_first_word(std::string_view line, std::size_t& position) {
  Word word;
  word.length = 0;
  word.reaches_line_end = false;
  while (word.length < WORD_MAX) {
    char c = position < line.size() ? to_lower(line[position]) : '\0';
    if (is_blank(c)) break;
    if (c == '\0' || c == '\r' || c == '\n') {
      word.reaches_line_end = true;
      break;
    }
    word.text[word.length++] = c;
    ++position;
  }
  return word;
}

// Every keyword begins with e or i, so most lines are known to be ordinary from their first
// character, without reading a word.
bool may_begin_keyword(char c) {
  c = to_lower(c);
  return c == 'e' || c == 'i';
}

template <std::size_t N>
bool is_word(const Word& word, const char (&keyword)[N]) {
  return word.length == N - 1 && std::memcmp(word.text, keyword, N - 1) == 0;
}

bool enclosing_state(void) {
  if (excess_depth > 0) return excess_active == excess_depth;
  return block_depth == 0 || block_stack[block_depth - 1].active;
}

void write_line_if(std::string_view line, bool active) {
  if (active) write_line(line);
  else write_commented_line(line);
}

void warn(const char* format, std::uint32_t line_number) {
  console_print(STANDARD_ERROR, format, static_cast<int>(line_number));
}

void open_block(std::string_view line, bool active, std::uint32_t line_number) {
  if (block_depth == BLOCK_STACK_SIZE) {
    warn(sorn_text::NESTED_TOO_DEEP, line_number);
    write_line_if(line, active);
    ++excess_depth;
    excess_active += active;
    return;
  }
  block_stack[block_depth].active = active;
  write_line_if(line, active);
  ++block_depth;
}

// Closes the innermost block; answers whether it was active.
bool close_block(void) {
  if (excess_depth == 0) return block_stack[--block_depth].active;
  bool was_active = excess_active == excess_depth;
  --excess_depth;
  excess_active -= was_active;
  return was_active;
}

// Whether an IF line's argument (after any NOT) holds for the target.
bool condition_holds(const Word& argument, bool negated, bool basic_target) {
  bool names_cpm = is_word(argument, "cpm");
  if (!names_cpm && !is_word(argument, "basic")) return true;
  bool names_target = names_cpm != basic_target;
  return names_target != negated;
}

// An IF line whose first word "if" is followed by a blank; position is just past "if".
void process_if_with_argument(std::string_view line, std::size_t position, bool basic_target,
                              std::uint32_t line_number) {
  position = skip_blanks(line, position);
  Word argument = read_first_word(line, position);
  bool negated = is_word(argument, "not");
  if (negated) {
    if (argument.reaches_line_end) {
      warn(sorn_text::IF_NOT_WITHOUT_ARGUMENT, line_number);
      open_block(line, enclosing_state(), line_number);
      return;
    }
    position = skip_blanks(line, position);
    argument = read_first_word(line, position);
  }
  open_block(line, enclosing_state() && condition_holds(argument, negated, basic_target), line_number);
}

void process_endif(std::string_view line, std::uint32_t line_number) {
  if (block_depth == 0) {
    warn(sorn_text::STRAY_ENDIF, line_number);
    return;
  }
  write_line_if(line, close_block());
}

}  // namespace

void reset_blocks(void) {
  block_depth = 0;
  excess_depth = 0;
  excess_active = 0;
}

void process_line(std::string_view line, bool basic_target, std::uint32_t line_number) {
  std::size_t position = skip_blanks(line, 0);
  if (!may_begin_keyword(position < line.size() ? line[position] : '\0')) {
    write_line_if(line, enclosing_state());
    return;
  }
  Word first = read_first_word(line, position);
  if (is_word(first, "end")) {
    write_line(line);
    if (block_depth != 0) warn(sorn_text::END_IN_BLOCK, line_number);
  } else if (is_word(first, "endif")) {
    process_endif(line, line_number);
  } else if (is_word(first, "if") && first.reaches_line_end) {
    warn(sorn_text::IF_WITHOUT_ARGUMENT, line_number);
    open_block(line, enclosing_state(), line_number);
  } else if (is_word(first, "if")) {
    process_if_with_argument(line, position, basic_target, line_number);
  } else {
    write_line_if(line, enclosing_state());
  }
}
