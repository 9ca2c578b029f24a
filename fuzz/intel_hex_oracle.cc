/*
 * Replays the Intel HEX record rules over the same text pieces that the reader sees. Each line is
 * checked for its colon, hex digit pairs and checksum, then handled by record type: data is stored
 * at the address plus the segment base and widens the bounds, type 2 sets the base, and the end
 * record stops reading. The first faulty line stops the reading and keeps its number.
 */
#include "intel_hex_oracle.h"

#include <string>

#include "fuzz_support.h"

using namespace toolset::quilmore;

namespace {

// Kept apart from the HexResult codes so that the loop can stop on it without taking it as a
// result.
constexpr int END_RECORD_MET = 100;  // beside the HexResult codes: reading stops with HEX_OK

// 0-15 for the record digits 0-9 and A-F at the position, -1 for anything else or past the end.
int digit_at(const std::string& line, std::size_t position) {
  if (position >= line.size()) return -1;
  char c = line[position];
  if (c >= '0' && c <= '9') return c - '0';
  // Lower-case hex digits count as non-digits.
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int store(ExpectedHexReading* reading, std::uint32_t first, const std::vector<int>& fields, int count) {
  if (count == 0) return HEX_OK;
  std::uint32_t last = first + static_cast<std::uint32_t>(count) - 1;
  // Example: first FFF0H and count 20H give last 1000FH, so HEX_OVER_64K, and neither the image
  // nor the bounds change.
  if (last > TOP_ADDRESS) return HEX_OVER_64K;
  if (first < reading->lowest) reading->lowest = first;
  if (last > reading->highest) reading->highest = last;
  for (int i = 0; i < count; ++i) {
    // The data fields start at index 4, after the count, the two address bytes and the type.
    reading->image[first + static_cast<std::uint32_t>(i)] = static_cast<unsigned char>(fields[4 + i]);
  }
  return HEX_OK;
}

// One line as a record: HEX_OK to read on, END_RECORD_MET, or the error it gives.
int read_line(ExpectedHexReading* reading, const std::string& line) {
  if (line[0] != ':' || digit_at(line, 1) < 0 || digit_at(line, 2) < 0) return HEX_SYNTAX_ERROR;
  int count = digit_at(line, 1) * 16 + digit_at(line, 2);
  std::vector<int> fields;  // count, address high and low, type, the data, checksum
  int sum = 0;
  // Count + 5 byte fields are needed. A line too short for them gives HEX_SUM_ERROR, not
  // HEX_SYNTAX_ERROR.
  for (int i = 0; i < count + 5; ++i) {
    int high = digit_at(line, 1 + 2 * static_cast<std::size_t>(i));
    int low = digit_at(line, 2 + 2 * static_cast<std::size_t>(i));
    if (high < 0 || low < 0) return HEX_SUM_ERROR;
    fields.push_back(high * 16 + low);
    sum += fields.back();
  }
  // The sum of every field, checksum included, must be 0 modulo 256.
  if (sum % 256 != 0) return HEX_SUM_ERROR;
  std::uint32_t address = static_cast<std::uint32_t>(fields[1] * 256 + fields[2]);
  switch (fields[3]) {
    // The segment base is added before store checks the end, so a base that pushes the data past
    // FFFFH gives HEX_OVER_64K.
    case 0: return store(reading, address + reading->segment_base, fields, count);
    case 1: return END_RECORD_MET;
    case 2:
      if (count != 2) return HEX_SYNTAX_ERROR;
      // Example: fields 12H 34H give the base 12340H.
      reading->segment_base = static_cast<std::uint32_t>(fields[4] * 256 + fields[5]) << 4;
      return HEX_OK;
    case 3:
    case 4:
    case 5: return HEX_TYPE_UNSUPPORTED;
    default: return HEX_SYNTAX_ERROR;
  }
}

}  // namespace

ExpectedHexReading expected_hex_reading(const std::uint8_t* data, std::size_t size) {
  ExpectedHexReading reading;
  std::uint64_t line_number = 0;
  for (const std::string& line : text_pieces(data, size)) {
    ++line_number;
    int result = read_line(&reading, line);
    // The end record leaves the result from the lines before it, and later lines are never read.
    if (result == END_RECORD_MET) break;
    reading.result = result;
    if (result != HEX_OK) {
      reading.fault_line = line_number;
      break;
    }
  }
  return reading;
}
