#include "bload_file.h"

#include <algorithm>

namespace toolset::fennawick {

constexpr unsigned char BLOAD_ID = 0xFE;
constexpr unsigned char Z80_JP = 0xC3;
constexpr unsigned char Z80_NOP = 0x00;

// The jump codes: JP and its address, followed by a NOP in the BDS C jump.
constexpr std::size_t JP_SIZE = 3;
constexpr std::size_t BDS_C_JUMP_SIZE = 4;

namespace {

void put_word(unsigned char* bytes, std::uint16_t word) {
  bytes[0] = static_cast<unsigned char>(word & 0xFF);
  bytes[1] = static_cast<unsigned char>(word >> 8);
}

// The jump the request asks for: -j wins over -b.
PlantedJump jump_asked_for(const BloadRequest& request) {
  if (request.jump_given) return JUMP_TO_TARGET_PLANTED;
  return request.bds_c_jump ? BDS_C_JUMP_PLANTED : NO_JUMP_PLANTED;
}

// Writes the jump code over the start of the program, cut to the program's length.
void plant_jump(PlantedJump jump, std::uint16_t jump_target, unsigned char* program, std::size_t length) {
  if (jump == NO_JUMP_PLANTED) return;
  bool bds_c = jump == BDS_C_JUMP_PLANTED;
  unsigned char code[BDS_C_JUMP_SIZE] = {Z80_JP, 0, 0, Z80_NOP};
  put_word(code + 1, bds_c ? BDS_C_START : jump_target);
  std::copy(code, code + std::min(bds_c ? BDS_C_JUMP_SIZE : JP_SIZE, length), program);
}

}  // namespace

BloadBuild build_bload_file(const BloadRequest& request, unsigned char* program, std::size_t length) {
  BloadBuild build;
  // An accepted input holds at most 31000 bytes: its length fits 16 bits.
  build.load_size = request.load_size_given ? request.load_size : static_cast<std::uint16_t>(length);
  build.header[0] = BLOAD_ID;
  put_word(build.header + 1, request.org);
  put_word(build.header + 3, build.load_size);
  put_word(build.header + 5, request.run_address);
  build.planted = jump_asked_for(request);
  plant_jump(build.planted, request.jump_target, program, length);
  return build;
}

}  // namespace toolset::fennawick
