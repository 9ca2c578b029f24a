// Building a BLOAD file: the 7-byte header that MSX-BASIC's BLOAD reads (FEH, load address,
// load size, run address, each word low byte first), and a Z80 jump planted over the first
// program bytes when asked for. Nothing here reads, prints or writes: fennawick's driver does,
// around what the builder decides.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolset::fennawick {

// Where the run-time start-up of BDS C programs adapted for MSX-BASIC begins.
constexpr std::uint16_t BDS_C_START = 0x87F6;

constexpr std::size_t BLOAD_HEADER_SIZE = 7;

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

// The jump planted over the first program bytes.
enum PlantedJump {
  NO_JUMP_PLANTED,
  JUMP_TO_TARGET_PLANTED,  // JP jump_target
  BDS_C_JUMP_PLANTED,      // JP BDS_C_START, NOP
};

// What the builder made of a request and its program.
struct BloadBuild {
  unsigned char header[BLOAD_HEADER_SIZE];  // FEH, then ORG, load size and run address
  std::uint16_t load_size;                  // the size the header carries
  PlantedJump planted;
};

// Builds the header for the program of the given length and plants the jump the request asks
// for over the program's first bytes, in place: as many of the jump's bytes as the program
// has, so that the program keeps its length.
BloadBuild build_bload_file(const BloadRequest& request, unsigned char* program, std::size_t length);

}  // namespace toolset::fennawick
