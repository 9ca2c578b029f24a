#include "fennawick.h"

#include "bload_file.h"
#include "command_line.h"
#include "common_messages.h"
#include "console.h"
#include "console_output.h"
#include "fennawick_messages.h"
#include "fennawick_options.h"

namespace toolset::fennawick {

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
  if (check_value(options.org, org_below_zero, org_above_limit) != 0 ||
      check_value(options.run, run_below_zero, run_above_limit) != 0 ||
      check_value(options.size, size_below_zero, size_above_limit) != 0 ||
      check_value(options.jump, jump_below_zero, jump_above_limit) != 0) {
    return -1;
  }
  if (options.extension_text != nullptr &&
      copy_text(options.output_extension, sizeof options.output_extension, options.extension_text) != 0) {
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
  const char* name = settle_output_name(options.given_output_name, options.input_name, options.output_extension,
      options.output_name, sizeof options.output_name);
  if (name == nullptr) print_error(output_name_too_long);
  return name;
}

// The checks and the output name that follow a clean scan; the file is built last.
static int build_requested_file(void) {
  if (check_values() != 0) return STATUS_REFUSED;
  BloadRequest request;
  request.input_name = options.input_name;
  request.output_name = settled_output_name();
  if (request.output_name == nullptr) return STATUS_REFUSED;
  request.org = value_or(options.org, DEFAULT_ADDRESS);
  request.run_address = value_or(options.run, DEFAULT_ADDRESS);
  request.load_size_given = options.size.given;
  request.load_size = value_or(options.size, 0);
  request.jump_given = options.jump.given;
  request.jump_target = value_or(options.jump, 0);
  request.bds_c_jump = options.bds_c_jump_requested;
  return write_bload_file(request);
}

int run_fennawick(int argc, char* argv[]) {
  reset_options();
  if (argc < 2) {
    print_usage();
    return STATUS_HELP_SHOWN;
  }
  if (take_file_names(argc, argv) != 0) {
    print_usage();
    return STATUS_REFUSED;
  }
  if (options.input_name == nullptr) {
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

}  // namespace toolset::fennawick
