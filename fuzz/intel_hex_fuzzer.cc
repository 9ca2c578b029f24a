// Fuzz target: the Intel HEX reader. The fuzz bytes are the HEX file, read by name through the
// real text input. The image and the bounds must agree with each other whatever the result
// (bounds inside 0000H-FFFFH once data were stored, 00H outside them), and the result, the line
// of a fault, the bounds and every byte of the image must be what a plain reading of the record
// rules gives.
#include <cstring>

#include "fuzz_support.h"
#include "intel_hex_oracle.h"

using namespace toolset::platform;

using namespace toolset::quilmore;

namespace {

// The reader's input and image, large: kept out of the stack.
TextInput hex_input;
MemoryImage memory_image;

// The bounds and the image agree, whatever the result: nothing stored means the bounds
// FFFFH and 0 and an image of zeros; otherwise the bounds lie inside 0000H-FFFFH in order and
// no byte outside them is set.
void check_bounds_match_image(std::int32_t lowest, std::int32_t highest) {
  bool nothing_stored = lowest == static_cast<std::int32_t>(TOP_ADDRESS) && highest == 0;
  if (!nothing_stored && !(0 <= lowest && lowest <= highest && highest <= static_cast<std::int32_t>(TOP_ADDRESS))) {
    fail("bounds " + std::to_string(lowest) + ".." + std::to_string(highest) + " outside 0000H-FFFFH or reversed");
  }
  static const unsigned char zeros[MEMORY_IMAGE_SIZE] = {};
  std::size_t below = nothing_stored ? MEMORY_IMAGE_SIZE : static_cast<std::size_t>(lowest);
  std::size_t above = nothing_stored ? MEMORY_IMAGE_SIZE : static_cast<std::size_t>(highest) + 1;
  check(std::memcmp(memory_image, zeros, below) == 0 &&
            std::memcmp(memory_image + above, zeros, MEMORY_IMAGE_SIZE - above) == 0,
      "an image byte outside the bounds is set");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MemoryFile hex_file = make_memory_file("hex input");
  set_contents(hex_file, data, size);

  HexReading reading = read_intel_hex(hex_file.path.c_str(), hex_input, memory_image);
  HexResult result = reading.fault;
  std::int32_t lowest = static_cast<std::int32_t>(reading.lowest_address);
  std::int32_t highest = static_cast<std::int32_t>(reading.highest_address);

  check(result >= HEX_OK && result <= HEX_TYPE_UNSUPPORTED, "a result the reader should never give here");
  check_bounds_match_image(lowest, highest);
  ExpectedHexReading expected = expected_hex_reading(data, size);
  if (result != expected.result) {
    fail("result " + std::to_string(result) + ", the record rules give " + std::to_string(expected.result));
  }
  if (reading.fault_line != expected.fault_line) {
    fail("fault in line " + std::to_string(reading.fault_line) + ", the record rules give line " +
         std::to_string(expected.fault_line));
  }
  if (lowest != static_cast<std::int32_t>(expected.lowest) || highest != static_cast<std::int32_t>(expected.highest)) {
    fail("bounds " + std::to_string(lowest) + ".." + std::to_string(highest) + ", the record rules give " +
         std::to_string(expected.lowest) + ".." + std::to_string(expected.highest));
  }
  check(std::memcmp(memory_image, expected.image.data(), MEMORY_IMAGE_SIZE) == 0,
      "image differs from what the record rules give");
  return 0;
}
