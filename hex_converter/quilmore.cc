#include "quilmore.h"

#include <cstdint>

#include "command_line.h"
#include "console_output.h"
#include "intel_hex.h"
#include "output_step.h"
#include "quilmore_messages.h"
#include "quilmore_options.h"

namespace toolset::quilmore {

namespace {

// The first range check that refuses the options, or nullptr when they all pass. The checks
// come in a fixed order, which decides the message when several of them fail.
const Message<>* refused_range(const QuilmoreOptions& options) {
  AddressCheck start = options.start_given ? check_address(options.start_address) : ADDRESS_TAKEN;
  AddressCheck end = options.end_given ? check_address(options.end_address) : ADDRESS_TAKEN;
  if (start == ADDRESS_ABOVE_LIMIT) return &start_above_limit;
  if (end == ADDRESS_BELOW_ZERO) return &end_below_zero;
  if (end == ADDRESS_ABOVE_LIMIT) return &end_above_limit;
  if (start == ADDRESS_BELOW_ZERO) return &start_below_zero;
  if (options.start_given && options.end_given && options.start_address > options.end_address) {
    return &start_after_end;
  }
  return nullptr;
}

// Writes the image from start to end; a reversed range has a negative size and fails. A failed
// write of the image is reported on standard output, in one language only.
int write_image(
    QuilmoreRun& run, const char* input_name, const char* output_name, std::int32_t start, std::int32_t end) {
  OutputStep& output = run.output;
  if (start_output(output, output_name, input_name, run.language, file_cannot_open, QUILMORE) != 0) {
    return STATUS_FAILED;
  }
  std::int32_t size = end - start + 1;
  print(STANDARD_OUTPUT, report_line, static_cast<long>(start), static_cast<unsigned>(end), static_cast<unsigned>(size),
      static_cast<long>(size));
  if (write_output_bytes(output, run.memory_image + start, size) != 0 || complete_output(output) != 0) {
    print(STANDARD_OUTPUT, write_failed, output_name);
    return STATUS_SHORT_WRITE;
  }
  return STATUS_DONE;
}

// Reports the fault of a reading that failed; some messages name the file.
void print_reading_failure(HexResult fault, const Language& language, const char* name) {
  switch (fault) {
    case HEX_CANNOT_OPEN: print(STANDARD_ERROR, language, file_cannot_open, name); return;
    case HEX_SYNTAX_ERROR: print(STANDARD_ERROR, language, hex_syntax_error); return;
    case HEX_SUM_ERROR: print(STANDARD_ERROR, language, hex_sum_error); return;
    case HEX_OVER_64K: print(STANDARD_ERROR, language, hex_over_64k); return;
    case HEX_TYPE_UNSUPPORTED: print(STANDARD_ERROR, language, hex_type_unsupported); return;
    case HEX_OK:  // never asked for
    case HEX_CANNOT_READ: break;
  }
  print(STANDARD_ERROR, language, file_cannot_read, name);
}

// Converts the input file as the options ask: the range checked, the output name settled, the
// image written. The range is checked only once the input is read, unlike fennawick's values,
// which nothing in its input decides: a bound not given comes from the file, and a file that
// cannot be read is reported before any range. The lengths of -k and -o were checked as the
// scan met them.
int convert(QuilmoreRun& run, const char* input_name) {
  HexReading reading = read_hex_input(input_name, run.language, run.hex_input, run.memory_image);
  if (reading.fault != HEX_OK) return STATUS_FAILED;
  const QuilmoreOptions& options = run.options;
  if (const Message<>* refusal = refused_range(options)) {
    print(STANDARD_ERROR, run.language, *refusal);
    return STATUS_FAILED;
  }
  std::int32_t start = options.start_given ? options.start_address : static_cast<std::int32_t>(reading.lowest_address);
  std::int32_t end = options.end_given ? options.end_address : static_cast<std::int32_t>(reading.highest_address);
  const char* output_name = settled_output_name(options.given_output_name, input_name, options.output_extension,
      run.options.output_name, sizeof run.options.output_name, run.language, output_name_too_long);
  if (output_name == nullptr) return STATUS_FAILED;
  return write_image(run, input_name, output_name, start, end);
}

}  // namespace

HexReading read_hex_input(
    const char* name, const Language& language, platform::TextInput& hex_input, MemoryImage& memory_image) {
  HexReading reading = read_intel_hex(name, hex_input, memory_image);
  if (reading.fault != HEX_OK) print_reading_failure(reading.fault, language, name);
  return reading;
}

void print_usage(const Language& language) {
  print(STANDARD_OUTPUT, language, usage_text);
  print_language_help(language);
  print_version_banner(QUILMORE);
}

int take_command_line(QuilmoreOptions& options, Language& language, int argc, char* argv[]) {
  options = QuilmoreOptions();
  if (argc < 2) {
    print_usage(language);
    return STATUS_HELP_SHOWN;
  }
  const char* last = argv[argc - 1];
  if (last[0] == '-') {
    // No input file: the help screen, in the language the last argument may name.
    select_language(language, last[1]);
    print_usage(language);
    return STATUS_HELP_SHOWN;
  }
  Refusal refusal = scan_options(options, language, argc, argv);
  print_refusal(language, refusal);
  return is_refused(refusal) ? STATUS_FAILED : 0;
}

int run_quilmore(QuilmoreRun& run, int argc, char* argv[]) {
  if (int status = take_command_line(run.options, run.language, argc, argv); status != 0) return status;
  return convert(run, argv[argc - 1]);
}

}  // namespace toolset::quilmore
