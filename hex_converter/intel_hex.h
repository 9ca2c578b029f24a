// Reading an Intel HEX file (record types 00, 01 and 02) into a 64 KiB picture of the
// target's memory. Nothing here prints or keeps state of its own: the caller hands in the image
// and the text input to read through, and every fault comes back with the reading, for the
// converter's driver to report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text_input.h"

namespace toolset::quilmore {

constexpr std::size_t MEMORY_IMAGE_SIZE = 0x10000;

// Target memory 0000H-FFFFH, indexed by address.
using MemoryImage = unsigned char[MEMORY_IMAGE_SIZE];

// What reading a file, or checking one of its lines, answers.
enum HexResult {
  HEX_CANNOT_OPEN = -1,
  HEX_OK = 0,
  HEX_SYNTAX_ERROR = 1,      // not a record, a type above 05H, or a type 02 without 2 bytes
  HEX_SUM_ERROR = 2,         // a wrong byte sum, a non-digit, or a record cut short
  HEX_OVER_64K = 3,          // data beyond FFFFH
  HEX_TYPE_UNSUPPORTED = 4,  // types 03, 04 and 05
  HEX_CANNOT_READ = 5,       // the system failed a read before the end of the file
};

// What reading a file found. The bounds describe the data records stored, also after a fault
// (those before it): FFFFH and 0 while none is.
struct HexReading {
  HexResult fault;                // HEX_OK, or what ended the reading
  std::uint64_t fault_line;       // the line of the fault, the first being 1; 0 without one in a line
  std::uint32_t lowest_address;   // the first address of the lowest data record
  std::uint32_t highest_address;  // the last address of the highest one
};

// Zeroes the image, then reads the named file into it through the text input, up to its end or
// its end-of-file record. Lines are the pieces text input delivers, so the rest of a line
// longer than 999 characters counts as a line of its own.
HexReading read_intel_hex(const char* name, platform::TextInput& hex_input, MemoryImage& memory_image);

// The record types the reader acts on; their values are the type field's.
enum RecordKind {
  DATA_RECORD = 0,         // data bytes for the image
  END_OF_FILE_RECORD = 1,  // nothing after it is read
  SEGMENT_RECORD = 2,      // a new base for the data addresses that follow
};

constexpr int MAX_DATA_BYTES = 255;

// One line looked at as a record. When fault is HEX_OK the record is sound and the other
// fields hold what it says; otherwise they mean nothing.
struct Record {
  HexResult fault;
  RecordKind kind;
  std::uint16_t address;  // the address field: where a data record's first byte goes
  std::uint16_t segment;  // a segment record's value, in units of 16 bytes
  int count;              // the byte count
  unsigned char data[MAX_DATA_BYTES];
};

// Checks the line as a record, in this order: the record mark and the byte count's digits
// (HEX_SYNTAX_ERROR), every field's digits and the byte sum (HEX_SUM_ERROR), then the type
// (HEX_SYNTAX_ERROR above 05H or for a type 02 without 2 bytes, HEX_TYPE_UNSUPPORTED for 03H
// to 05H). Whatever follows the checksum is ignored. Whether data fit the image is not looked
// at here.
Record check_record(std::string_view line);

// Digits of a record are 0-9 and A-F only.
bool is_record_digit(char character);

// 0-15 for a record digit, -1 for any other character.
int record_digit_value(char character);

// The two or four digits at the position, high digit first; only for tested digits.
int read_hex_byte_field(std::string_view line, std::size_t position);
int read_hex_word_field(std::string_view line, std::size_t position);

// Reads the count + 5 two-digit fields of a record from the position of its byte count and
// copies the count data bytes into data. Returns the sum of all fields modulo 256 (0 when the
// checksum is right), or -1 when a character of them is not a digit; nothing past the end of
// the line is looked at.
int read_record_bytes(std::string_view line, std::size_t position, int count, unsigned char* data);

}  // namespace toolset::quilmore
