#include "blocks.h"

#include <cstddef>
#include <cstdint>

namespace toolset::sorn {
namespace {

enum class Keyword { NONE, END, ENDIF, IF, NOT, CPM, BASIC };

// A word as the processor sees it: which keyword it is, if any, in any mix of capitals.
struct Word {
  Keyword keyword;
  std::size_t end;        // the position just past it
  bool reaches_line_end;  // nothing but the end of the line follows it
};

// No keyword is longer. A longer word is none of them, and where it ends never matters: the
// processor reads on only after IF and NOT.
constexpr std::size_t KEYWORD_MAX = 5;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A word ends at a blank or at the end of the line, which a NUL byte marks for the processor
// as the end of a C string would. All of these come before '!' (the first printable character
// after the space), which lets most characters pass with one comparison.
bool ends_word(char c) {
  return static_cast<unsigned char>(c) <= ' ' && (is_blank(c) || c == '\0' || c == '\r' || c == '\n');
}

char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

char character_at(std::string_view line, std::size_t position) {
  return position < line.size() ? line[position] : '\0';
}

std::size_t skip_blanks(std::string_view line, std::size_t position) {
  while (position < line.size() && is_blank(line[position])) ++position;
  return position;
}

// A word of at most KEYWORD_MAX characters as one number, its characters in order. A word holds
// no NUL, so no two words give the same number.
constexpr std::uint64_t packed(std::string_view word) {
  std::uint64_t number = 0;
  for (char c : word) number = number << 8 | static_cast<unsigned char>(c);
  return number;
}

Keyword keyword_packed(std::uint64_t lowered_word) {
  switch (lowered_word) {
    case packed("end"): return Keyword::END;
    case packed("endif"): return Keyword::ENDIF;
    case packed("if"): return Keyword::IF;
    case packed("not"): return Keyword::NOT;
    case packed("cpm"): return Keyword::CPM;
    case packed("basic"): return Keyword::BASIC;
    default: return Keyword::NONE;
  }
}

// Reads the word that starts at the position. Kept inline: it runs for a good share of the
// lines of a source with many IF blocks.
[[gnu::always_inline]] inline Word read_first_word(std::string_view line, std::size_t position) {
  std::uint64_t lowered = 0;
  std::size_t end = position;
  for (char c; !ends_word(c = character_at(line, end)); ++end) {
    if (end - position == KEYWORD_MAX) return Word{Keyword::NONE, end, false};
    lowered = lowered << 8 | static_cast<unsigned char>(to_lower(c));
  }
  return Word{keyword_packed(lowered), end, !is_blank(character_at(line, end))};
}

// Every keyword that can begin a line (END, ENDIF, IF) begins with e or i.
bool may_begin_keyword(char c) {
  c = to_lower(c);
  return c == 'e' || c == 'i';
}

bool enclosing_state(const BlockState& state) {
  if (state.excess_depth > 0) return state.excess_active == state.excess_depth;
  return state.block_depth == 0 || state.block_stack[state.block_depth - 1].active;
}

Fate fate_of(bool active) { return active ? Fate::WRITTEN : Fate::COMMENTED; }

Decision ordinary_line(const BlockState& state) { return Decision{fate_of(enclosing_state(state)), {}, false}; }

// Opens a block for an IF line, which is written as the block is, after the line's own warning.
Decision open_block(BlockState& state, bool active, Warning warning = Warning::NONE) {
  Decision decision{fate_of(active), {warning, Warning::NONE}, false};
  if (state.block_depth == BLOCK_STACK_SIZE) {
    decision.warnings[warning == Warning::NONE ? 0 : 1] = Warning::NESTED_TOO_DEEP;
    ++state.excess_depth;
    state.excess_active += active;
  } else {
    state.block_stack[state.block_depth++].active = active;
  }
  return decision;
}

// Closes the innermost block; answers whether it was active.
bool close_block(BlockState& state) {
  if (state.excess_depth == 0) return state.block_stack[--state.block_depth].active;
  bool was_active = state.excess_active == state.excess_depth;
  --state.excess_depth;
  state.excess_active -= was_active;
  return was_active;
}

// Whether an IF line's argument (after any NOT) holds for the target.
bool condition_holds(Keyword argument, bool negated, bool basic_target) {
  if (argument != Keyword::CPM && argument != Keyword::BASIC) return true;
  bool names_target = (argument == Keyword::BASIC) == basic_target;
  return names_target != negated;
}

// An IF line whose first word "if" is followed by a blank, at the position.
Decision decide_if_with_argument(BlockState& state, std::string_view line, std::size_t position, bool basic_target) {
  Word argument = read_first_word(line, skip_blanks(line, position));
  bool negated = argument.keyword == Keyword::NOT;
  if (negated) {
    if (argument.reaches_line_end) return open_block(state, enclosing_state(state), Warning::IF_NOT_WITHOUT_ARGUMENT);
    argument = read_first_word(line, skip_blanks(line, argument.end));
  }
  return open_block(state, enclosing_state(state) && condition_holds(argument.keyword, negated, basic_target));
}

Decision decide_endif(BlockState& state) {
  if (state.block_depth == 0) return Decision{Fate::LEFT_OUT, {Warning::STRAY_ENDIF, Warning::NONE}, false};
  return Decision{fate_of(close_block(state)), {}, false};
}

}  // namespace

void reset_blocks(BlockState& state) {
  state.block_depth = 0;
  state.excess_depth = 0;
  state.excess_active = 0;
}

Decision decide_piece(BlockState& state, std::string_view piece, bool basic_target) {
  std::size_t position = skip_blanks(piece, 0);
  if (!may_begin_keyword(character_at(piece, position))) return ordinary_line(state);
  Word first = read_first_word(piece, position);
  switch (first.keyword) {
    case Keyword::END:
      return Decision{
          Fate::WRITTEN, {state.block_depth != 0 ? Warning::END_IN_BLOCK : Warning::NONE, Warning::NONE}, true};
    case Keyword::ENDIF: return decide_endif(state);
    case Keyword::IF:
      if (first.reaches_line_end) return open_block(state, enclosing_state(state), Warning::IF_WITHOUT_ARGUMENT);
      return decide_if_with_argument(state, piece, first.end, basic_target);
    default: return ordinary_line(state);
  }
}

}  // namespace toolset::sorn
