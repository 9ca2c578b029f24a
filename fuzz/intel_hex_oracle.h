// What reading a HEX file must give, worked out plainly from the record rules: the result, the
// line of a fault, the bounds and the image. Built without coverage feedback (fuzz/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "intel_hex.h"

constexpr std::uint32_t TOP_ADDRESS = 0xFFFF;

struct ExpectedHexReading {
  int result = toolset::quilmore::HEX_OK;
  std::uint64_t fault_line = 0;        // the first line being 1; 0 without a fault
  std::uint32_t lowest = TOP_ADDRESS;  // FFFFH and 0 until data are stored
  std::uint32_t highest = 0;
  std::uint32_t segment_base = 0;
  std::vector<unsigned char> image = std::vector<unsigned char>(toolset::quilmore::MEMORY_IMAGE_SIZE, 0);
};

ExpectedHexReading expected_hex_reading(const std::uint8_t* data, std::size_t size);
