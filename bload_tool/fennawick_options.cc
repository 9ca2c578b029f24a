#include "fennawick_options.h"

#include "command_line.h"
#include "fennawick_messages.h"

namespace toolset::fennawick {

namespace {

// What a walk of the command line does with a file name, and with an option letter and its
// value (nullptr for a letter that takes none), to the options and the language. The first
// answers whether the walk goes on; the second with what it refuses, which stops the walk.
using FileNameAction = bool (*)(FennawickOptions& options, const char* name);
using OptionAction = Refusal (*)(FennawickOptions& options, Language& language, char letter, const char* value);

bool takes_value(char letter) {
  return letter == 'o' || letter == 's' || letter == 'r' || letter == 'j' || letter == 'k';
}

// Letters that may be followed by another option letter in the same argument.
bool chains(char letter) { return letter == 'A' || letter == 'N' || letter == 'b'; }

// Walks the letters of the option argument at index. A value letter takes the rest of its
// argument, or, when nothing follows it, the next argument if that is a value (otherwise the
// value is empty, which reads as 0). Moves index to the next argument to look at.
Refusal walk_option_argument(
    FennawickOptions& options, Language& language, int argc, char* argv[], int& index, OptionAction act) {
  for (const char* letters = argv[index] + 1;; ++letters) {
    char letter = letters[0];
    if (takes_value(letter)) {
      const char* value = letters + 1;
      const char* detached = nullptr;
      if (*value == '\0') {
        detached = detached_option_value(argc, argv, index);
        value = detached ? detached : "";
      }
      index += detached ? 2 : 1;
      return act(options, language, letter, value);
    }
    if (Refusal refusal = act(options, language, letter, nullptr); is_refused(refusal)) return refusal;
    if (!chains(letter) || !is_option_letter(letters[1])) {
      ++index;
      return {};
    }
  }
}

// How a walk ended: at the end of the arguments, or stopped by a file name or an option.
struct WalkEnd {
  bool stopped_at_a_name;
  Refusal refusal;
};

// The one walk that both the positional pass and the option scan make, so that they always
// agree on which arguments are file names.
WalkEnd walk_arguments(
    FennawickOptions& options, Language& language, int argc, char* argv[], FileNameAction take_name, OptionAction act) {
  for (int index = 1; index < argc;) {
    if (argv[index][0] != '-') {
      if (!take_name(options, argv[index++])) return WalkEnd{true, {}};
    } else if (Refusal refusal = walk_option_argument(options, language, argc, argv, index, act); is_refused(refusal)) {
      return WalkEnd{false, refusal};
    }
  }
  return WalkEnd{false, {}};
}

// Takes the name as the input or the output; a third one stops the walk.
bool record_file_name(FennawickOptions& options, const char* name) {
  if (options.input_name == nullptr) {
    options.input_name = name;
  } else if (options.given_output_name == nullptr) {
    options.given_output_name = name;
  } else {
    return false;
  }
  return true;
}

bool pass_over_file_name(FennawickOptions& /*options*/, const char* /*name*/) { return true; }

Refusal pass_over_option(
    FennawickOptions& /*options*/, Language& /*language*/, char /*letter*/, const char* /*value*/) {
  return {};
}

// Refuses a second occurrence of a value option.
Refusal refuse_duplicate(bool given, char letter) {
  if (!given) return {};
  return Said<char>{&duplicate_option, {letter}};
}

Refusal set_hex_option(HexOption& option, char letter, const char* value) {
  Refusal refusal = refuse_duplicate(option.given, letter);
  if (!is_refused(refusal)) option = HexOption{true, parse_hex(value)};
  return refusal;
}

Refusal apply_option(FennawickOptions& options, Language& language, char letter, const char* value) {
  switch (letter) {
    case 'A':
    case 'N': select_language(language, letter); return {};
    case 'b': options.bds_c_jump_requested = true; return {};
    case 'o': return set_hex_option(options.org, letter, value);
    case 's': return set_hex_option(options.size, letter, value);
    case 'r': return set_hex_option(options.run_address, letter, value);
    case 'j': return set_hex_option(options.jump, letter, value);
    case 'k': {
      Refusal refusal = refuse_duplicate(options.extension_text != nullptr, letter);
      if (!is_refused(refusal)) options.extension_text = value;
      return refusal;
    }
    default: return Said<char>{&invalid_option, {letter}};
  }
}

}  // namespace

bool take_file_names(FennawickOptions& options, int argc, char* argv[]) {
  Language untouched = language_by_default(true);  // the positional pass acts on no letter
  return !walk_arguments(options, untouched, argc, argv, record_file_name, pass_over_option).stopped_at_a_name;
}

Refusal scan_options(FennawickOptions& options, Language& language, int argc, char* argv[]) {
  return walk_arguments(options, language, argc, argv, pass_over_file_name, apply_option).refusal;
}

}  // namespace toolset::fennawick
