// Reading an Intel HEX file (record types 00, 01 and 02) into a 64 KiB picture of the
// target's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::size_t MEMORY_IMAGE_SIZE = 0x10000;

// Target memory 0000H-FFFFH as the last read left it; 00H wherever no data record wrote.
extern unsigned char memory_image[MEMORY_IMAGE_SIZE];

// What read_intel_hex answers; every result but HEX_OK has had its message printed.
enum HexResult {
  HEX_CANNOT_OPEN = -1,
  HEX_OK = 0,
  HEX_SYNTAX_ERROR = 1,      // not a record, a type above 05H, or a type 02 without 2 bytes
  HEX_SUM_ERROR = 2,         // a wrong byte sum, a non-digit, or a record cut short
  HEX_OVER_64K = 3,          // data beyond FFFFH
  HEX_TYPE_UNSUPPORTED = 4,  // types 03, 04 and 05
  HEX_CANNOT_READ = 5,       // the system failed a read before the end of the file
};

// Reads the file named on the command line into memory_image. Except after HEX_CANNOT_OPEN,
// lowest and highest receive the first address of the lowest data record and the last
// address of the highest one (FFFFH and 0 when no data record was stored).
int read_intel_hex(const char* name, std::int32_t* lowest, std::int32_t* highest);

// Digits of a record are 0-9 and A-F only.
bool is_record_digit(char character);

// 0-15 for a record digit, -1 for any other character.
int record_digit_value(char character);

// The two or four digits at the position, high digit first; only for tested digits.
int read_hex_byte_field(std::string_view line, std::size_t position);
int read_hex_word_field(std::string_view line, std::size_t position);

// Reads the count + 5 two-digit fields of a record from the position of its byte count and
// copies the count data bytes into data. Returns the sum of all fields modulo 256 (0 when the
// checksum is right), or -1 at the first character that is not a digit; nothing past the end
// of the line is looked at.
int read_record_bytes(std::string_view line, std::size_t position, int count, unsigned char* data);
