#include "intel_hex.h"

#include <cstring>

#include "text_input.h"

namespace toolset::quilmore {

namespace {

// Where the fields of a record begin in its line.
constexpr std::size_t COUNT_FIELD = 1;
constexpr std::size_t ADDRESS_FIELD = 3;
constexpr std::size_t TYPE_FIELD = 7;
constexpr std::size_t DATA_FIELD = 9;

constexpr int LAST_KNOWN_RECORD_TYPE = 5;
constexpr std::uint32_t HIGHEST_TARGET_ADDRESS = MEMORY_IMAGE_SIZE - 1;

// A reading before its first record: no data stored, no fault.
constexpr HexReading NOTHING_READ = {HEX_OK, 0, HIGHEST_TARGET_ADDRESS, 0};

// The value of every character as a record digit, and for those that are none a value beyond
// every byte (NOT_A_DIGIT), so that the value of a field of two characters tells both: a byte,
// or 100H and more where either character is no digit.
constexpr int NOT_A_DIGIT = 0x100;

struct DigitValues {
  short of[256];
};

constexpr DigitValues make_digit_values() {
  DigitValues values = {};
  for (int code = 0; code < 256; ++code) {
    values.of[code] = NOT_A_DIGIT;
    if (code >= '0' && code <= '9') values.of[code] = static_cast<short>(code - '0');
    if (code >= 'A' && code <= 'F') values.of[code] = static_cast<short>(code - 'A' + 10);
  }
  return values;
}

constexpr DigitValues digit_values = make_digit_values();

// The value of the field of two characters: its byte, or NOT_A_DIGIT and more.
int field_value(const char* field) {
  return digit_values.of[static_cast<unsigned char>(field[0])] << 4 |
         digit_values.of[static_cast<unsigned char>(field[1])];
}

// The character at the position, or NUL past the end of the line (a NUL is no digit either).
char character_at(std::string_view line, std::size_t position) {
  return position < line.size() ? line[position] : '\0';
}

bool is_digit_pair(std::string_view line, std::size_t position) {
  return is_record_digit(character_at(line, position)) && is_record_digit(character_at(line, position + 1));
}

// What a record's type and byte count allow: types above 05H are no record, and a segment
// record holds exactly two bytes; 03H to 05H are records this reader does not support.
HexResult record_type_fault(int type, int count) {
  if (type > LAST_KNOWN_RECORD_TYPE) return HEX_SYNTAX_ERROR;
  if (type > SEGMENT_RECORD) return HEX_TYPE_UNSUPPORTED;
  if (type == SEGMENT_RECORD && count != 2) return HEX_SYNTAX_ERROR;
  return HEX_OK;
}

// Stores a data record's bytes from its address plus the segment base on, each over whatever an
// earlier record left there, and widens the bounds of the reading to take them in. Refuses
// (HEX_OVER_64K) a record that would reach beyond FFFFH.
HexResult store_data(const Record& record, std::uint32_t segment_base, MemoryImage& memory_image, HexReading& reading) {
  if (record.count == 0) return HEX_OK;
  std::uint32_t first = record.address + segment_base;
  std::uint32_t last = first + static_cast<std::uint32_t>(record.count) - 1;
  if (last > HIGHEST_TARGET_ADDRESS) return HEX_OVER_64K;
  if (first < reading.lowest_address) reading.lowest_address = first;
  if (last > reading.highest_address) reading.highest_address = last;
  std::memcpy(memory_image + first, record.data, static_cast<std::size_t>(record.count));
  return HEX_OK;
}

// The reading so far, ended by a fault in the line of that number (0 for none).
HexReading fault_in_line(HexReading reading, HexResult fault, std::uint64_t line_number) {
  reading.fault = fault;
  reading.fault_line = line_number;
  return reading;
}

// Reads and acts on records up to the end of the input or its end-of-file record.
HexReading read_records(platform::TextInput& hex_input, MemoryImage& memory_image) {
  HexReading reading = NOTHING_READ;
  std::uint32_t segment_base = 0;  // from the last type 02 record, added to every data address
  for (std::uint64_t line_number = 1;; ++line_number) {
    std::string_view line = platform::text_input_read(hex_input);
    // A failed read may leave the line before it incomplete: nothing after it counts.
    if (hex_input.failed) return fault_in_line(reading, HEX_CANNOT_READ, line_number);
    if (line.empty()) return reading;
    Record record = check_record(line);
    if (record.fault != HEX_OK) return fault_in_line(reading, record.fault, line_number);
    switch (record.kind) {
      case DATA_RECORD:
        if (HexResult fault = store_data(record, segment_base, memory_image, reading); fault != HEX_OK) {
          return fault_in_line(reading, fault, line_number);
        }
        break;
      case END_OF_FILE_RECORD: return reading;
      case SEGMENT_RECORD: segment_base = static_cast<std::uint32_t>(record.segment) << 4; break;
    }
  }
}

}  // namespace

Record check_record(std::string_view line) {
  Record record;
  record.fault = HEX_SYNTAX_ERROR;
  record.kind = DATA_RECORD;
  record.address = record.segment = 0;
  record.count = 0;
  if (character_at(line, 0) != ':' || !is_digit_pair(line, COUNT_FIELD)) return record;
  record.count = read_hex_byte_field(line, COUNT_FIELD);
  if (read_record_bytes(line, COUNT_FIELD, record.count, record.data) != 0) {
    record.fault = HEX_SUM_ERROR;
    return record;
  }
  int type = read_hex_byte_field(line, TYPE_FIELD);
  record.fault = record_type_fault(type, record.count);
  if (record.fault != HEX_OK) return record;
  record.kind = static_cast<RecordKind>(type);
  record.address = static_cast<std::uint16_t>(read_hex_word_field(line, ADDRESS_FIELD));
  if (record.kind == SEGMENT_RECORD) record.segment = static_cast<std::uint16_t>(read_hex_word_field(line, DATA_FIELD));
  return record;
}

bool is_record_digit(char character) { return record_digit_value(character) >= 0; }

int record_digit_value(char character) {
  int value = digit_values.of[static_cast<unsigned char>(character)];
  return value == NOT_A_DIGIT ? -1 : value;
}

int read_hex_byte_field(std::string_view line, std::size_t position) {
  return record_digit_value(line[position]) * 16 + record_digit_value(line[position + 1]);
}

int read_hex_word_field(std::string_view line, std::size_t position) {
  return read_hex_byte_field(line, position) * 256 + read_hex_byte_field(line, position + 2);
}

int read_record_bytes(std::string_view line, std::size_t position, int count, unsigned char* data) {
  std::size_t fields = static_cast<std::size_t>(count) + 5;
  // A line that ends before the checksum fails at the first missing digit; saying so at
  // once spares the bounds check of every character.
  if (line.size() < position || (line.size() - position) / 2 < fields) return -1;
  const char* field = line.data() + position;
  // The count, the address and the type, the data, the checksum: their values summed, and
  // or-ed together to tell at the end whether a character was no digit.
  int sum = 0, all = 0;
  for (int header = 0; header < 4; ++header, field += 2) {
    int value = field_value(field);
    sum += value;
    all |= value;
  }
  for (int byte = 0; byte < count; ++byte, field += 2) {
    int value = field_value(field);
    data[byte] = static_cast<unsigned char>(value);
    sum += value;
    all |= value;
  }
  int checksum = field_value(field);
  if ((all | checksum) >= NOT_A_DIGIT) return -1;
  return (sum + checksum) & 0xFF;
}

HexReading read_intel_hex(const char* name, platform::TextInput& hex_input, MemoryImage& memory_image) {
  std::memset(memory_image, 0, sizeof memory_image);
  if (platform::text_input_open(hex_input, name) != 0) return fault_in_line(NOTHING_READ, HEX_CANNOT_OPEN, 0);
  HexReading reading = read_records(hex_input, memory_image);
  platform::text_input_close(hex_input);
  return reading;
}

}  // namespace toolset::quilmore
