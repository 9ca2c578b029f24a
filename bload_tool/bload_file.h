// Building the BLOAD file: the whole input read into memory, then written behind the 7-byte
// header that MSX-BASIC's BLOAD reads (FEH, load address, load size, run address, each word
// low byte first), with a Z80 jump planted over the first program bytes when asked for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolset::fennawick {

// Exit statuses of fennawick.
constexpr int STATUS_DONE = 0;
constexpr int STATUS_HELP_SHOWN = 1;
constexpr int STATUS_REFUSED = -1;
constexpr int STATUS_SHORT_TRANSFER = 8;  // a short read of the input or a failed write

// The largest input accepted, and the buffer that holds it (with room for a jump code on any input).
constexpr long MAX_INPUT_SIZE = 31000;
constexpr std::size_t DATA_BUFFER_SIZE = 33000;
extern unsigned char data_buffer[DATA_BUFFER_SIZE];

// Where the run-time start-up of BDS C programs adapted for MSX-BASIC begins.
constexpr std::uint16_t BDS_C_START = 0x87F6;

// What the command line settled, its values already checked.
struct BloadRequest {
  const char* input_name;
  const char* output_name;
  std::uint16_t org;  // load address
  std::uint16_t run_address;
  bool load_size_given;  // otherwise the header carries the input's length
  std::uint16_t load_size;
  bool jump_given;  // JP to jump_target over the first three bytes
  std::uint16_t jump_target;
  bool bds_c_jump;  // JP BDS_C_START and a NOP over the first four bytes, unless jump_given
};

// Reads the input whole, then creates the output and writes header and program, reporting on
// the console. Returns the exit status: STATUS_DONE, STATUS_REFUSED when the input cannot be
// opened, measured or is too large, or the output cannot be created, STATUS_SHORT_TRANSFER
// when the input cannot be read whole or the output not written completely.
int write_bload_file(const BloadRequest& request);

}  // namespace toolset::fennawick
