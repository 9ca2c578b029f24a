#include "fennawick_options.h"

#include "command_line.h"
#include "console_output.h"
#include "fennawick_messages.h"

namespace toolset::fennawick {

// What a walk of the command line does with a file name, and with an option letter and its
// value (nullptr for a letter that takes none), to the options. Each answers 0 to go on, -1 to
// stop the walk.
using FileNameAction = int (*)(FennawickOptions& options, const char* name);
using OptionAction = int (*)(FennawickOptions& options, char letter, const char* value);

static bool takes_value(char letter) {
  return letter == 'o' || letter == 's' || letter == 'r' || letter == 'j' || letter == 'k';
}

// Letters that may be followed by another option letter in the same argument.
static bool chains(char letter) { return letter == 'A' || letter == 'N' || letter == 'b'; }

// Walks the letters of the option argument at index. A value letter takes the rest of its
// argument, or, when nothing follows it, the next argument if that is a value (otherwise the
// value is empty, which reads as 0). Returns the index of the next argument to look at, or -1
// when the action stopped the walk.
static int walk_option_argument(FennawickOptions& options, int argc, char* argv[], int index, OptionAction act) {
  for (const char* letters = argv[index] + 1;; ++letters) {
    char letter = letters[0];
    if (takes_value(letter)) {
      if (letters[1] != '\0') return act(options, letter, letters + 1) == 0 ? index + 1 : -1;
      const char* detached = detached_option_value(argc, argv, index);
      if (act(options, letter, detached ? detached : "") != 0) return -1;
      return detached ? index + 2 : index + 1;
    }
    if (act(options, letter, nullptr) != 0) return -1;
    if (!chains(letter) || !is_option_letter(letters[1])) return index + 1;
  }
}

// The one walk that both the positional pass and the option scan make, so that they always
// agree on which arguments are file names.
static int walk_arguments(
    FennawickOptions& options, int argc, char* argv[], FileNameAction take_name, OptionAction act) {
  for (int index = 1; index < argc;) {
    if (argv[index][0] != '-') {
      if (take_name(options, argv[index]) != 0) return -1;
      ++index;
    } else if ((index = walk_option_argument(options, argc, argv, index, act)) < 0) {
      return -1;
    }
  }
  return 0;
}

static int record_file_name(FennawickOptions& options, const char* name) {
  if (options.input_name == nullptr) {
    options.input_name = name;
  } else if (options.given_output_name == nullptr) {
    options.given_output_name = name;
  } else {
    return -1;
  }
  return 0;
}

static int pass_over_file_name(FennawickOptions&, const char*) { return 0; }

static int pass_over_option(FennawickOptions&, char, const char*) { return 0; }

// Refuses a second occurrence of a value option: 0 the first time, -1 after the message.
static int refuse_duplicate(bool given, char letter) {
  if (!given) return 0;
  print_message(STANDARD_ERROR, duplicate_option, letter);
  return -1;
}

static int set_hex_option(HexOption* option, char letter, const char* value) {
  if (refuse_duplicate(option->given, letter) != 0) return -1;
  *option = HexOption{true, parse_hex(value)};
  return 0;
}

static int apply_option(FennawickOptions& options, char letter, const char* value) {
  switch (letter) {
    case 'A':
    case 'N': return select_language(letter);
    case 'b': options.bds_c_jump_requested = true; return 0;
    case 'o': return set_hex_option(&options.org, letter, value);
    case 's': return set_hex_option(&options.size, letter, value);
    case 'r': return set_hex_option(&options.run, letter, value);
    case 'j': return set_hex_option(&options.jump, letter, value);
    case 'k':
      if (refuse_duplicate(options.extension_text != nullptr, letter) != 0) return -1;
      options.extension_text = value;
      return 0;
    default: print_message(STANDARD_ERROR, invalid_option, letter); return -1;
  }
}

int take_file_names(FennawickOptions& options, int argc, char* argv[]) {
  return walk_arguments(options, argc, argv, record_file_name, pass_over_option);
}

int scan_options(FennawickOptions& options, int argc, char* argv[]) {
  return walk_arguments(options, argc, argv, pass_over_file_name, apply_option);
}

}  // namespace toolset::fennawick
