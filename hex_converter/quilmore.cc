#include "quilmore.h"

#include <cstdint>

#include "command_line.h"
#include "console.h"
#include "console_output.h"
#include "intel_hex.h"
#include "options.h"
#include "quilmore_messages.h"
#include "system_io.h"

namespace {

const ToolIdentity QUILMORE = {"quilmore", "1.1"};
// -s and -e refuse this value and all above it, as the original did: FFFEH is their largest.
constexpr std::int32_t ADDRESS_LIMIT = 0xFFFF;

OutputFile output_file;  // the image's file from its creation to its close

// The first range check that refuses the options, or nullptr when they all pass.
const MessagePair* refused_range() {
  if (start_given && start_address >= ADDRESS_LIMIT) return &start_above_limit;
  if (end_given && end_address < 0) return &end_below_zero;
  if (end_given && end_address >= ADDRESS_LIMIT) return &end_above_limit;
  if (start_given && start_address < 0) return &start_below_zero;
  if (start_given && end_given && start_address > end_address) return &start_after_end;
  return nullptr;
}

// Writes size bytes of the image from start and completes the file: 0, or -1 when not all
// of them reached it (always for a negative size).
int store_image(std::int32_t start, std::int32_t size) {
  if (size < 0 || output_file_write(&output_file, memory_image + start, static_cast<std::size_t>(size)) != 0) {
    output_file_abandon(&output_file);
    return -1;
  }
  return output_file_finish(&output_file);
}

int write_image(const char* input_name, std::int32_t start, std::int32_t end) {
  if (start_output_file(&output_file, output_name, input_name, file_cannot_open, QUILMORE) != 0) return STATUS_FAILED;
  std::int32_t size = end - start + 1;
  console_print(STANDARD_OUTPUT, report_line, static_cast<long>(start), end, size, static_cast<long>(size));
  if (store_image(start, size) != 0) {
    console_print(STANDARD_OUTPUT, write_failed, output_name);
    return STATUS_SHORT_WRITE;
  }
  finish_written_file(output_file, output_name);
  return STATUS_DONE;
}

// The message of a reading that failed. Those without a %s ignore the name they are given.
const MessagePair& reading_failure(HexResult result) {
  switch (result) {
    case HEX_CANNOT_OPEN: return file_cannot_open;
    case HEX_SYNTAX_ERROR: return hex_syntax_error;
    case HEX_SUM_ERROR: return hex_sum_error;
    case HEX_OVER_64K: return hex_over_64k;
    case HEX_TYPE_UNSUPPORTED: return hex_type_unsupported;
    case HEX_OK:  // never asked for
    case HEX_CANNOT_READ: break;
  }
  return file_cannot_read;
}

int convert(const char* input_name) {
  std::int32_t start, end;
  if (read_hex_input(input_name, &start, &end) != HEX_OK) return STATUS_FAILED;
  if (const MessagePair* refusal = refused_range()) {
    print_error(*refusal);
    return STATUS_FAILED;
  }
  if (end_given) end = end_address;
  if (start_given) start = start_address;
  if (settle_output_name(input_name) != 0) return STATUS_FAILED;
  return write_image(input_name, start, end);
}

}  // namespace

HexResult read_hex_input(const char* name, std::int32_t* lowest, std::int32_t* highest) {
  HexResult result = read_intel_hex(name, lowest, highest);
  if (result != HEX_OK) print_message(STANDARD_ERROR, reading_failure(result), name);
  return result;
}

int settle_output_name(const char* input_name) {
  int result = 0;
  if (output_name[0] == '\0') {
    result = copy_text(output_name, sizeof output_name, input_name);
    if (result == 0) result = derive_output_name(output_name, sizeof output_name);
  } else if (output_extension[0] != '\0') {
    result = derive_output_name(output_name, sizeof output_name);
  }
  if (result != 0) print_error(output_name_too_long);
  return result;
}

void print_usage() {
  write_message(STANDARD_OUTPUT, usage_text);
  print_language_help();
  print_version_banner(QUILMORE);
}

int run_quilmore(int argc, char* argv[]) {
  reset_options();
  if (argc < 2) {
    print_usage();
    return STATUS_HELP_SHOWN;
  }
  const char* last = argv[argc - 1];
  if (last[0] == '-') {
    // No input file: the help screen, in the language the last argument may name.
    select_language(last[1]);
    print_usage();
    return STATUS_HELP_SHOWN;
  }
  if (scan_options(argc, argv) != 0) return STATUS_FAILED;
  return convert(last);
}
