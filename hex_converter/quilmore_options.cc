#include "quilmore_options.h"

#include "command_line.h"
#include "common_messages.h"
#include "console.h"
#include "console_output.h"
#include "quilmore_messages.h"

namespace toolset::quilmore {

namespace {

// The value of the option whose letter is at option: the rest of its argument when there is
// any, else the next argument when it may serve (it is then consumed), else nullptr.
const char* option_value(int argc, char* argv[], int* index, const char* option) {
  if (option[1] != '\0') return option + 1;
  const char* value = detached_option_value(argc, argv, *index);
  if (value != nullptr) ++*index;
  return value;
}

void set_address(std::int32_t* address, bool* given, const char* value) {
  *address = value != nullptr ? parse_hex(value) : 0;
  *given = true;
}

int set_extension(QuilmoreOptions& options, const char* value) {
  if (value == nullptr || copy_text(options.output_extension, sizeof options.output_extension, value) == 0) return 0;
  print_error(extension_too_long);
  return -1;
}

// A missing value empties the name when another option follows; before the input file it
// leaves the name as it was.
int set_output_name(QuilmoreOptions& options, const char* value, bool input_file_follows) {
  if (value == nullptr) {
    if (!input_file_follows) options.output_name[0] = '\0';
    return 0;
  }
  if (copy_text(options.output_name, sizeof options.output_name, value) == 0) return 0;
  print_error(output_name_too_long);
  return -1;
}

// Acts on the letters of one option argument from the one after its "-": 0, or -1 after
// writing the message.
int scan_option_argument(QuilmoreOptions& options, int argc, char* argv[], int* index) {
  const char* option = argv[*index] + 1;
  while (select_language(*option) == 0) {
    if (!is_option_letter(option[1])) return 0;
    ++option;
  }
  bool input_file_follows = *index + 1 == argc - 1;
  switch (*option) {
    case 's':
      set_address(&options.start_address, &options.start_given, option_value(argc, argv, index, option));
      return 0;
    case 'e': set_address(&options.end_address, &options.end_given, option_value(argc, argv, index, option)); return 0;
    case 'k': return set_extension(options, option_value(argc, argv, index, option));
    case 'o': return set_output_name(options, option_value(argc, argv, index, option), input_file_follows);
    default: print_message(STANDARD_ERROR, unknown_option_letter, *option); return -1;
  }
}

}  // namespace

int scan_options(QuilmoreOptions& options, int argc, char* argv[]) {
  for (int index = 1; index < argc - 1; ++index) {
    if (argv[index][0] != '-') {
      print_error_arg(not_an_option, argv[index]);
      return -1;
    }
    if (scan_option_argument(options, argc, argv, &index) != 0) return -1;
  }
  return 0;
}

}  // namespace toolset::quilmore
