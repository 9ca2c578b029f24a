#include "quilmore_options.h"

#include <cstring>

#include "command_line.h"
#include "common_messages.h"
#include "quilmore_messages.h"

namespace toolset::quilmore {

namespace {

// The value of the option whose letter is at option: the rest of its argument when there is
// any, else the next argument when it may serve (it is then consumed), else nullptr.
const char* option_value(int argc, char* argv[], int& index, const char* option) {
  if (option[1] != '\0') return option + 1;
  const char* value = detached_option_value(argc, argv, index);
  if (value != nullptr) ++index;
  return value;
}

void set_address(std::int32_t& address, bool& given, const char* value) {
  address = value != nullptr ? parse_hex(value) : 0;
  given = true;
}

Refusal set_extension(QuilmoreOptions& options, const char* value) {
  if (value == nullptr || copy_text(options.output_extension, sizeof options.output_extension, value) == 0) return {};
  return Said<>{&extension_too_long, {}};
}

// A missing value empties the name when another option follows; before the input file it
// leaves the name as it was.
Refusal set_output_name(QuilmoreOptions& options, const char* value, bool input_file_follows) {
  if (value == nullptr) {
    if (!input_file_follows) options.given_output_name = nullptr;
    return {};
  }
  if (std::strlen(value) >= sizeof options.output_name) return Said<>{&output_name_too_long, {}};
  options.given_output_name = value;
  return {};
}

// Acts on the letters of one option argument from the one after its "-".
Refusal scan_option_argument(QuilmoreOptions& options, Language& language, int argc, char* argv[], int& index) {
  const char* option = argv[index] + 1;
  while (select_language(language, *option)) {
    if (!is_option_letter(option[1])) return {};
    ++option;
  }
  bool input_file_follows = index + 1 == argc - 1;
  switch (*option) {
    case 's': set_address(options.start_address, options.start_given, option_value(argc, argv, index, option)); break;
    case 'e': set_address(options.end_address, options.end_given, option_value(argc, argv, index, option)); break;
    case 'k': return set_extension(options, option_value(argc, argv, index, option));
    case 'o': return set_output_name(options, option_value(argc, argv, index, option), input_file_follows);
    default: return Said<char>{&unknown_option_letter, {*option}};
  }
  return {};
}

}  // namespace

Refusal scan_options(QuilmoreOptions& options, Language& language, int argc, char* argv[]) {
  for (int index = 1; index < argc - 1; ++index) {
    if (argv[index][0] != '-') return Said<const char*>{&not_an_option, {argv[index]}};
    if (Refusal refusal = scan_option_argument(options, language, argc, argv, index); is_refused(refusal)) {
      return refusal;
    }
  }
  return {};
}

}  // namespace toolset::quilmore
