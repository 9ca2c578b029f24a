#include "fennawick.h"

#include "bload_file.h"
#include "command_line.h"
#include "common_messages.h"
#include "console_output.h"
#include "fennawick_messages.h"
#include "fennawick_options.h"
#include "output_step.h"
#include "system_io.h"

namespace toolset::fennawick {

namespace {

constexpr std::uint16_t DEFAULT_ADDRESS = 0x8100;  // ORG and run address unless given

static_assert(MAX_INPUT_SIZE < static_cast<long>(DATA_BUFFER_SIZE), "a byte beyond the limit must fit the buffer");

// The message of an option whose value lies outside 0 to FFFEH, or nullptr.
const Message<>* refused_value(const HexOption& option, const Message<>& below_zero, const Message<>& above_limit) {
  if (!option.given) return nullptr;
  switch (check_address(option.value)) {
    case ADDRESS_TAKEN: return nullptr;
    case ADDRESS_BELOW_ZERO: return &below_zero;
    case ADDRESS_ABOVE_LIMIT: break;
  }
  return &above_limit;
}

// The first refusal of the values, in the order they are checked, or nullptr; the -k text is
// taken into the options' extension store on the way.
const Message<>* refused_values(FennawickOptions& options) {
  for (const Message<>* refusal : {refused_value(options.org, org_below_zero, org_above_limit),
           refused_value(options.run_address, run_below_zero, run_above_limit),
           refused_value(options.size, size_below_zero, size_above_limit),
           refused_value(options.jump, jump_below_zero, jump_above_limit)}) {
    if (refusal != nullptr) return refusal;
  }
  if (options.extension_text != nullptr &&
      copy_text(options.output_extension, sizeof options.output_extension, options.extension_text) != 0) {
    return &extension_too_long;
  }
  return nullptr;
}

std::uint16_t value_or(const HexOption& option, std::uint16_t fallback) {
  return option.given ? static_cast<std::uint16_t>(option.value) : fallback;
}

// The checks and the output name that follow a clean scan, and the request they make up: all
// before the input is read, as no value depends on it (quilmore's range waits for its file).
int settle_request(FennawickOptions& options, const Language& language, BloadRequest& request) {
  if (const Message<>* refusal = refused_values(options)) {
    print(STANDARD_ERROR, language, *refusal);
    return STATUS_REFUSED;
  }
  request.input_name = options.input_name;
  request.output_name = settled_output_name(options.given_output_name, options.input_name, options.output_extension,
      options.output_name, sizeof options.output_name, language, output_name_too_long);
  if (request.output_name == nullptr) return STATUS_REFUSED;
  request.org = value_or(options.org, DEFAULT_ADDRESS);
  request.run_address = value_or(options.run_address, DEFAULT_ADDRESS);
  request.load_size_given = options.size.given;
  request.load_size = value_or(options.size, 0);
  request.jump_given = options.jump.given;
  request.jump_target = value_or(options.jump, 0);
  request.bds_c_jump = options.bds_c_jump_requested;
  return 0;
}

// Measures the open input and reads it whole into the data buffer. Returns STATUS_DONE with the
// length, or the exit status after writing the message. The input is read to its end, as some
// files state a length that is not theirs (the system gives those of /proc as empty); one that
// ends before its stated length was cut short or could not be read.
int read_open_input(int handle, const char* name, const Language& language, unsigned char* data_buffer, long& length) {
  long stated = platform::system_seek_to_end(handle);
  if (stated < 0 || platform::system_seek_to_start(handle) != 0) {
    print(STANDARD_ERROR, language, input_seek_failed, name);
    return STATUS_REFUSED;
  }
  if (stated > MAX_INPUT_SIZE) {
    print(STANDARD_ERROR, language, input_too_big, name);
    return STATUS_REFUSED;
  }
  length = platform::system_read_all(handle, data_buffer, MAX_INPUT_SIZE + 1);
  if (length < stated) {
    print(STANDARD_ERROR, language, input_short_read, static_cast<int>(stated), name);
    return STATUS_SHORT_TRANSFER;
  }
  if (length > MAX_INPUT_SIZE) {
    print(STANDARD_ERROR, language, input_too_big, name);
    return STATUS_REFUSED;
  }
  return STATUS_DONE;
}

int read_whole_input(const char* name, const Language& language, unsigned char* data_buffer, long& length) {
  int handle = platform::system_open_for_reading(name);
  if (handle < 0) {
    print(STANDARD_ERROR, language, input_cannot_open, name);
    return STATUS_REFUSED;
  }
  int status = read_open_input(handle, name, language, data_buffer, length);
  platform::system_close(handle);
  return status;
}

// The report line of the jump planted, when there is one (standard output).
void report_planted_jump(PlantedJump planted, const BloadRequest& request) {
  switch (planted) {
    case NO_JUMP_PLANTED: break;
    case JUMP_TO_TARGET_PLANTED: print(STANDARD_OUTPUT, jump_report, static_cast<unsigned>(request.jump_target)); break;
    case BDS_C_JUMP_PLANTED: print(STANDARD_OUTPUT, bds_c_jump_report, static_cast<unsigned>(BDS_C_START)); break;
  }
}

// Creates the output and writes the built header and the program into it, with the report.
// Failed writes are reported on standard error; a failure that the system reports only when
// the file is completed means the program data did not reach it.
int write_output(OutputStep& output, const Language& language, const BloadRequest& request, const BloadBuild& build,
    const unsigned char* program, long length) {
  if (start_output(output, request.output_name, request.input_name, language, output_cannot_open, FENNAWICK) != 0) {
    return STATUS_REFUSED;
  }
  print(STANDARD_OUTPUT, report_line, static_cast<unsigned>(request.org), static_cast<unsigned>(build.load_size),
      static_cast<unsigned>(request.run_address));
  if (write_output_bytes(output, build.header, BLOAD_HEADER_SIZE) != 0) {
    print(STANDARD_ERROR, language, header_write_failed, request.output_name);
    return STATUS_SHORT_TRANSFER;
  }
  report_planted_jump(build.planted, request);
  if (write_output_bytes(output, program, length) != 0 || complete_output(output) != 0) {
    print(STANDARD_ERROR, language, payload_write_failed, request.output_name);
    return STATUS_SHORT_TRANSFER;
  }
  return STATUS_DONE;
}

}  // namespace

void print_usage(const Language& language) {
  print(STANDARD_OUTPUT, language, usage_text);
  print_language_help(language);
  print_version_banner(FENNAWICK);
  print(STANDARD_OUTPUT, help_bell);
}

int request_from_command_line(
    FennawickOptions& options, Language& language, int argc, char* argv[], BloadRequest& request) {
  options = FennawickOptions();
  if (argc < 2) {
    print_usage(language);
    return STATUS_HELP_SHOWN;
  }
  if (!take_file_names(options, argc, argv)) {
    print_usage(language);
    return STATUS_REFUSED;
  }
  if (options.input_name == nullptr) {
    print(STANDARD_ERROR, language, please_input_filename);
    print_usage(language);
    return STATUS_REFUSED;
  }
  if (Refusal refusal = scan_options(options, language, argc, argv); is_refused(refusal)) {
    print_refusal(language, refusal);
    print_usage(language);
    return STATUS_REFUSED;
  }
  return settle_request(options, language, request);
}

int write_bload_file(FennawickRun& run, const BloadRequest& request) {
  long length = 0;
  int status = read_whole_input(request.input_name, run.language, run.data_buffer, length);
  if (status != STATUS_DONE) return status;
  BloadBuild build = build_bload_file(request, run.data_buffer, static_cast<std::size_t>(length));
  return write_output(run.output, run.language, request, build, run.data_buffer, length);
}

int run_fennawick(FennawickRun& run, int argc, char* argv[]) {
  BloadRequest request;
  if (int status = request_from_command_line(run.options, run.language, argc, argv, request); status != 0) {
    return status;
  }
  return write_bload_file(run, request);
}

}  // namespace toolset::fennawick
