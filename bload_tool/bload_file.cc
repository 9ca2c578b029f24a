#include "bload_file.h"

#include "console.h"
#include "console_output.h"
#include "fennawick_messages.h"
#include "output_step.h"
#include "system_io.h"

namespace toolset::fennawick {

unsigned char data_buffer[DATA_BUFFER_SIZE];

static OutputStep output;  // large: kept out of the stack

// Failed writes are reported on standard error, in the language in force; a failure that the
// system reports only when the file is completed means the program data did not reach it.
static const StepMessage HEADER_WRITE_FAILED = {STANDARD_ERROR, header_write_failed};
static const StepMessage PAYLOAD_WRITE_FAILED = {STANDARD_ERROR, payload_write_failed};

constexpr std::size_t HEADER_SIZE = 7;
constexpr unsigned char BLOAD_ID = 0xFE;
constexpr unsigned char Z80_JP = 0xC3;
constexpr unsigned char Z80_NOP = 0x00;

static_assert(MAX_INPUT_SIZE < static_cast<long>(DATA_BUFFER_SIZE), "a byte beyond the limit must fit the buffer");

// Measures the open input and reads it whole into data_buffer. Returns STATUS_DONE with the
// length, or the exit status after writing the message. The input is read to its end, as some
// files state a length that is not theirs (the system gives those of /proc as empty); one that
// ends before its stated length was cut short or could not be read.
static int read_open_input(int handle, const char* name, long* length) {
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

static int read_whole_input(const char* name, long* length) {
  int handle = system_open_for_reading(name);
  if (handle < 0) {
    print_message(STANDARD_ERROR, input_cannot_open, name);
    return STATUS_REFUSED;
  }
  int status = read_open_input(handle, name, length);
  system_close(handle);
  return status;
}

static void put_word(unsigned char* bytes, std::uint16_t word) {
  bytes[0] = static_cast<unsigned char>(word & 0xFF);
  bytes[1] = static_cast<unsigned char>(word >> 8);
}

static void build_header(const BloadRequest& request, std::uint16_t load_size, unsigned char* header) {
  header[0] = BLOAD_ID;
  put_word(header + 1, request.org);
  put_word(header + 3, load_size);
  put_word(header + 5, request.run_address);
}

// Writes the jump code over the first program bytes (the buffer has room for it even when the
// input is shorter; only the input's length is written) and reports it.
static void plant_jump_code(const BloadRequest& request) {
  if (request.jump_given) {
    data_buffer[0] = Z80_JP;
    put_word(data_buffer + 1, request.jump_target);
    console_print(STANDARD_OUTPUT, jump_report, request.jump_target);
  } else if (request.bds_c_jump) {
    console_print(STANDARD_OUTPUT, bds_c_jump_report, BDS_C_START);
    data_buffer[0] = Z80_JP;
    put_word(data_buffer + 1, BDS_C_START);
    data_buffer[3] = Z80_NOP;
  }
}

static int write_output(const BloadRequest& request, long length) {
  if (start_output(&output, request.output_name, request.input_name, output_cannot_open, fennawick_identity) != 0) {
    return STATUS_REFUSED;
  }
  std::uint16_t load_size = request.load_size_given ? request.load_size : static_cast<std::uint16_t>(length);
  unsigned char header[HEADER_SIZE];
  build_header(request, load_size, header);
  console_print(STANDARD_OUTPUT, report_line, request.org, load_size, request.run_address);
  if (write_output_bytes(&output, header, HEADER_SIZE, HEADER_WRITE_FAILED) != 0) return STATUS_SHORT_TRANSFER;
  plant_jump_code(request);
  if (write_output_bytes(&output, data_buffer, length, PAYLOAD_WRITE_FAILED) != 0 ||
      complete_output(&output, PAYLOAD_WRITE_FAILED) != 0) {
    return STATUS_SHORT_TRANSFER;
  }
  return STATUS_DONE;
}

int write_bload_file(const BloadRequest& request) {
  long length = 0;
  int status = read_whole_input(request.input_name, &length);
  return status == STATUS_DONE ? write_output(request, length) : status;
}

}  // namespace toolset::fennawick
