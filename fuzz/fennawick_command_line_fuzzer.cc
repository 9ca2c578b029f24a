// Fuzz target: fennawick's command line. The fuzz bytes, split at NUL bytes, are the arguments
// after the program name; they run through the command line's part of the real run (positional
// pass, option scan, value checks, output-name settling), once for each build default, and the
// request it makes is checked. The BLOAD file itself is not made, so no run reads or writes a
// file. A request must carry only values that passed their checks and an output name that
// follows the naming rule and fits its buffer; a name that does not fit is refused, never cut
// short.
#include <cstring>

#include "command_line.h"
#include "console.h"
#include "fennawick.h"
#include "fennawick_options.h"
#include "fuzz_support.h"

using namespace toolset::platform;

using namespace toolset;
using namespace toolset::fennawick;

namespace {

constexpr std::int32_t VALUE_LIMIT = 0xFFFF;  // the first value the checks refuse (-j's too)
constexpr std::uint16_t DEFAULT_ADDRESS = 0x8100;

FennawickOptions options;  // as the command line leaves them; large, so kept out of the stack

void check_value(const HexOption& option, std::uint16_t passed, std::uint16_t fallback, const char* letter) {
  std::string name = std::string("-") + letter;
  if (!option.given) {
    if (passed != fallback) fail(name + " not given, yet its value was changed");
    return;
  }
  if (option.value < 0 || option.value >= VALUE_LIMIT)
    fail(name + " value " + std::to_string(option.value) + " passed");
  if (passed != static_cast<std::uint16_t>(option.value)) fail(name + " value not passed on as given");
}

bool no_output_name_given() { return options.given_output_name == nullptr || options.given_output_name[0] == '\0'; }

bool output_name_is_derived() {
  return no_output_name_given() || (options.extension_text != nullptr && options.extension_text[0] != '\0');
}

// The output name the naming rule gives for the file names and -k text of the scan: the given
// name as it stands, or the given or input name with a new extension (an empty name stays empty).
std::string expected_output_name() {
  if (!output_name_is_derived()) return options.given_output_name;
  std::string base = no_output_name_given() ? options.input_name : options.given_output_name;
  return base.empty() ? base : derived_name(base, options.extension_text != nullptr ? options.extension_text : "");
}

// A name the program builds must fit its buffer before and after its new extension, or the
// command line is refused.
bool output_name_must_be_refused() {
  if (!output_name_is_derived()) return false;
  std::size_t base_length = std::strlen(no_output_name_given() ? options.input_name : options.given_output_name);
  return base_length >= OUTPUT_NAME_SIZE || expected_output_name().size() >= OUTPUT_NAME_SIZE;
}

bool values_in_range() {
  for (const HexOption* option : {&options.org, &options.run_address, &options.size, &options.jump}) {
    if (option->given && (option->value < 0 || option->value >= VALUE_LIMIT)) return false;
  }
  return options.extension_text == nullptr || std::strlen(options.extension_text) < OUTPUT_EXTENSION_SIZE;
}

// The request that the command line made, against the options it was made from.
void check_request(const BloadRequest& request) {
  check(options.input_name != nullptr && request.input_name == options.input_name,
      "the request does not carry the input name");
  check(
      std::strlen(options.output_extension) < OUTPUT_EXTENSION_SIZE, "the -k text is not terminated inside its buffer");
  check(options.extension_text == nullptr || std::strcmp(options.output_extension, options.extension_text) == 0,
      "the -k text was not taken as given");
  check(!output_name_must_be_refused(), "an output name longer than its buffer was built");
  std::string expected = expected_output_name();
  if (expected != request.output_name) {
    fail("output name " + std::string(request.output_name) + ", the naming rule gives " + expected);
  }
  check_value(options.org, request.org, DEFAULT_ADDRESS, "o");
  check_value(options.run_address, request.run_address, DEFAULT_ADDRESS, "r");
  check_value(options.size, request.load_size, 0, "s");
  check_value(options.jump, request.jump_target, 0, "j");
  check(request.load_size_given == options.size.given && request.jump_given == options.jump.given &&
            request.bds_c_jump == options.bds_c_jump_requested,
      "an option's flag was not passed on");
}

// Scans the refused command line again: when its names, options and values are all sound,
// only an output name that does not fit may have been the reason.
void check_refusal(ArgumentVector& arguments) {
  options = FennawickOptions();
  Language language = language_by_default(true);
  if (!take_file_names(options, arguments.count(), arguments.values()) || options.input_name == nullptr ||
      is_refused(scan_options(options, language, arguments.count(), arguments.values())) || !values_in_range()) {
    return;
  }
  if (!output_name_must_be_refused()) fail("a sound command line was refused; output name " + expected_output_name());
}

void check_run(ArgumentVector& arguments, bool romanized_by_default) {
  Language language = language_by_default(romanized_by_default);
  BloadRequest request;
  int status = request_from_command_line(options, language, arguments.count(), arguments.values(), request);
  console_finish();
  if (arguments.count() == 1) {
    if (status != STATUS_HELP_SHOWN) fail("no argument, yet status " + std::to_string(status));
    return;
  }
  if (status == 0) {
    check_request(request);
    return;
  }
  if (status != STATUS_REFUSED) fail("status " + std::to_string(status) + " for a refused command line");
  check_refusal(arguments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ArgumentVector arguments("fennawick", data, size);
  check_run(arguments, false);
  check_run(arguments, true);
  return 0;
}
