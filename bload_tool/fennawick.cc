#include "fennawick.h"

#include "bload_file.h"
#include "command_line.h"
#include "common_messages.h"
#include "console.h"
#include "console_output.h"
#include "fennawick_messages.h"
#include "fennawick_options.h"
#include "output_step.h"
#include "system_io.h"

namespace toolset::fennawick {

constexpr std::uint16_t DEFAULT_ADDRESS = 0x8100;  // ORG and run address unless given

// Failed writes are reported on standard error, in the language in force; a failure that the
// system reports only when the file is completed means the program data did not reach it.
static const StepMessage HEADER_WRITE_FAILED = {STANDARD_ERROR, header_write_failed};
static const StepMessage PAYLOAD_WRITE_FAILED = {STANDARD_ERROR, payload_write_failed};

static_assert(MAX_INPUT_SIZE < static_cast<long>(DATA_BUFFER_SIZE), "a byte beyond the limit must fit the buffer");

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

// Checks the values and takes the -k text into the options' extension store: 0, or -1 after
// the message of the first refusal.
static int check_values(FennawickOptions& options) {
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

// The output name settled in the options for the file names and the -k text, or nullptr after
// the message when it would not fit the buffer.
static const char* settled_output_name(FennawickOptions& options) {
  const char* name = settle_output_name(options.given_output_name, options.input_name, options.output_extension,
      options.output_name, sizeof options.output_name);
  if (name == nullptr) print_error(output_name_too_long);
  return name;
}

// The checks and the output name that follow a clean scan, and the request they make up.
static int settle_request(FennawickOptions& options, BloadRequest& request) {
  if (check_values(options) != 0) return STATUS_REFUSED;
  request.input_name = options.input_name;
  request.output_name = settled_output_name(options);
  if (request.output_name == nullptr) return STATUS_REFUSED;
  request.org = value_or(options.org, DEFAULT_ADDRESS);
  request.run_address = value_or(options.run, DEFAULT_ADDRESS);
  request.load_size_given = options.size.given;
  request.load_size = value_or(options.size, 0);
  request.jump_given = options.jump.given;
  request.jump_target = value_or(options.jump, 0);
  request.bds_c_jump = options.bds_c_jump_requested;
  return 0;
}

int request_from_command_line(FennawickOptions& options, int argc, char* argv[], BloadRequest& request) {
  options = FennawickOptions();
  if (argc < 2) {
    print_usage();
    return STATUS_HELP_SHOWN;
  }
  if (take_file_names(options, argc, argv) != 0) {
    print_usage();
    return STATUS_REFUSED;
  }
  if (options.input_name == nullptr) {
    write_message(STANDARD_ERROR, please_input_filename);
    print_usage();
    return STATUS_REFUSED;
  }
  if (scan_options(options, argc, argv) != 0) {
    print_usage();
    return STATUS_REFUSED;
  }
  return settle_request(options, request);
}

// Measures the open input and reads it whole into the data buffer. Returns STATUS_DONE with the
// length, or the exit status after writing the message. The input is read to its end, as some
// files state a length that is not theirs (the system gives those of /proc as empty); one that
// ends before its stated length was cut short or could not be read.
static int read_open_input(int handle, const char* name, unsigned char* data_buffer, long* length) {
  long stated = system_seek_to_end(handle);
  if (stated < 0 || system_seek_to_start(handle) != 0) {
    print_message(STANDARD_ERROR, input_seek_failed, name);
    return STATUS_REFUSED;
  }
  if (stated > MAX_INPUT_SIZE) {
    print_message(STANDARD_ERROR, input_too_big, name);
    return STATUS_REFUSED;
  }
  *length = system_read_all(handle, data_buffer, MAX_INPUT_SIZE + 1);
  if (*length < stated) {
    print_message(STANDARD_ERROR, input_short_read, static_cast<int>(stated), name);
    return STATUS_SHORT_TRANSFER;
  }
  if (*length > MAX_INPUT_SIZE) {
    print_message(STANDARD_ERROR, input_too_big, name);
    return STATUS_REFUSED;
  }
  return STATUS_DONE;
}

static int read_whole_input(const char* name, unsigned char* data_buffer, long* length) {
  int handle = system_open_for_reading(name);
  if (handle < 0) {
    print_message(STANDARD_ERROR, input_cannot_open, name);
    return STATUS_REFUSED;
  }
  int status = read_open_input(handle, name, data_buffer, length);
  system_close(handle);
  return status;
}

// The report line of the jump planted, when there is one (standard output).
static void report_planted_jump(PlantedJump planted, const BloadRequest& request) {
  switch (planted) {
    case NO_JUMP_PLANTED: break;
    case JUMP_TO_TARGET_PLANTED: console_print(STANDARD_OUTPUT, jump_report, request.jump_target); break;
    case BDS_C_JUMP_PLANTED: console_print(STANDARD_OUTPUT, bds_c_jump_report, BDS_C_START); break;
  }
}

// Creates the output and writes the built header and the program into it, with the report.
static int write_output(OutputStep& output, const BloadRequest& request, const BloadBuild& build,
    const unsigned char* program, long length) {
  if (start_output(&output, request.output_name, request.input_name, output_cannot_open, fennawick_identity) != 0) {
    return STATUS_REFUSED;
  }
  console_print(STANDARD_OUTPUT, report_line, request.org, build.load_size, request.run_address);
  if (write_output_bytes(&output, build.header, BLOAD_HEADER_SIZE, HEADER_WRITE_FAILED) != 0) {
    return STATUS_SHORT_TRANSFER;
  }
  report_planted_jump(build.planted, request);
  if (write_output_bytes(&output, program, length, PAYLOAD_WRITE_FAILED) != 0 ||
      complete_output(&output, PAYLOAD_WRITE_FAILED) != 0) {
    return STATUS_SHORT_TRANSFER;
  }
  return STATUS_DONE;
}

int write_bload_file(FennawickRun& run, const BloadRequest& request) {
  long length = 0;
  int status = read_whole_input(request.input_name, run.data_buffer, &length);
  if (status != STATUS_DONE) return status;
  BloadBuild build = build_bload_file(request, run.data_buffer, static_cast<std::size_t>(length));
  return write_output(run.output, request, build, run.data_buffer, length);
}

int run_fennawick(FennawickRun& run, int argc, char* argv[]) {
  BloadRequest request;
  if (int status = request_from_command_line(run.options, argc, argv, request); status != 0) return status;
  return write_bload_file(run, request);
}

}  // namespace toolset::fennawick
