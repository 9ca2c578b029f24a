#include "fennawick.h"

#include "bload_file.h"
#include "command_line.h"
#include "common_messages.h"
#include "console.h"
#include "console_output.h"
#include "fennawick_messages.h"
#include "options.h"

static char output_name[OUTPUT_NAME_SIZE];  // a derived output name

constexpr std::uint16_t DEFAULT_ADDRESS = 0x8100;  // ORG and run address unless given

void print_usage(void) {
  write_message(STANDARD_OUTPUT, usage_text);
  print_language_help();
  print_version_banner(fennawick_identity);
  console_write(STANDARD_OUTPUT, "\a");
}

// 0 when the option was not given or its value lies within 0 to FFFEH; otherwise -1 after
// the message with its line feed and bell.
static int check_value(const HexOption& option, const MessagePair& below_zero, const MessagePair& above_limit) {
  if (!option.given) return 0;
  AddressCheck check = check_address(option.value);
  if (check == ADDRESS_TAKEN) return 0;
  print_error(check == ADDRESS_BELOW_ZERO ? below_zero : above_limit);
  return -1;
}

static int check_values(void) {
  if (check_value(org_option, org_below_zero, org_above_limit) != 0 ||
      check_value(run_option, run_below_zero, run_above_limit) != 0 ||
      check_value(size_option, size_below_zero, size_above_limit) != 0 ||
      check_value(jump_option, jump_below_zero, jump_above_limit) != 0) {
    return -1;
  }
  if (extension_text != nullptr && copy_text(output_extension, OUTPUT_EXTENSION_SIZE, extension_text) != 0) {
    print_error(extension_too_long);
    return -1;
  }
  return 0;
}

static std::uint16_t value_or(const HexOption& option, std::uint16_t fallback) {
  return option.given ? static_cast<std::uint16_t>(option.value) : fallback;
}

// The output name settled for the file names and the -k text, or nullptr after the message
// when it would not fit the buffer.
static const char* settled_output_name(void) {
  const char* name =
      settle_output_name(given_output_name, input_name, output_extension, output_name, sizeof output_name);
  if (name == nullptr) print_error(output_name_too_long);
  return name;
}

// The checks and the output name that follow a clean scan; the file is built last.
static int build_requested_file(void) {
  if (check_values() != 0) return STATUS_REFUSED;
  BloadRequest request;
  request.input_name = input_name;
  request.output_name = settled_output_name();
  if (request.output_name == nullptr) return STATUS_REFUSED;
  request.org = value_or(org_option, DEFAULT_ADDRESS);
  request.run_address = value_or(run_option, DEFAULT_ADDRESS);
  request.load_size_given = size_option.given;
  request.load_size = value_or(size_option, 0);
  request.jump_given = jump_option.given;
  request.jump_target = value_or(jump_option, 0);
  request.bds_c_jump = bds_c_jump_requested;
  return write_bload_file(request);
}

int run_fennawick(int argc, char* argv[]) {
  reset_options();
  output_extension[0] = '\0';
  output_name[0] = '\0';
  if (argc < 2) {
    print_usage();
    return STATUS_HELP_SHOWN;
  }
  if (take_file_names(argc, argv) != 0) {
    print_usage();
    return STATUS_REFUSED;
  }
  if (input_name == nullptr) {
    write_message(STANDARD_ERROR, please_input_filename);
    print_usage();
    return STATUS_REFUSED;
  }
  if (scan_options(argc, argv) != 0) {
    print_usage();
    return STATUS_REFUSED;
  }
  return build_requested_file();
}
