#include "intel_hex.h"

#include <cstring>

#include "console_output.h"
#include "quilmore_messages.h"
#include "text_input.h"

unsigned char memory_image[MEMORY_IMAGE_SIZE];

namespace {

TextInput hex_input;            // the HEX file while it is being read
std::uint32_t lowest_address;   // first address of the lowest data record stored
std::uint32_t highest_address;  // last address of the highest data record stored
std::uint32_t segment_base;     // from the last type 02 record, added to every data address

// Where the fields of a record begin in its line.
constexpr std::size_t COUNT_FIELD = 1;
constexpr std::size_t ADDRESS_FIELD = 3;
constexpr std::size_t TYPE_FIELD = 7;
constexpr std::size_t DATA_FIELD = 9;

constexpr int MAX_DATA_BYTES = 255;
constexpr std::uint32_t HIGHEST_TARGET_ADDRESS = MEMORY_IMAGE_SIZE - 1;

enum RecordType { DATA_RECORD = 0, END_OF_FILE_RECORD = 1, SEGMENT_RECORD = 2, LAST_KNOWN_RECORD = 5 };

// The value of every character as a record digit, -1 for those that are none.
struct DigitValues {
  signed char of[256];
};

constexpr DigitValues make_digit_values() {
  DigitValues values = {};
  for (int code = 0; code < 256; ++code) {
    values.of[code] = -1;
    if (code >= '0' && code <= '9') values.of[code] = static_cast<signed char>(code - '0');
    if (code >= 'A' && code <= 'F') values.of[code] = static_cast<signed char>(code - 'A' + 10);
  }
  return values;
}

constexpr DigitValues digit_values = make_digit_values();

// What read_record answers for an end-of-file record, beside the HexResult codes.
constexpr int INPUT_ENDS_HERE = 100;

// The character at the position, or NUL past the end of the line (a NUL is no digit either).
char character_at(std::string_view line, std::size_t position) {
  return position < line.size() ? line[position] : '\0';
}

bool is_digit_pair(std::string_view line, std::size_t position) {
  return is_record_digit(character_at(line, position)) && is_record_digit(character_at(line, position + 1));
}

void start_image() {
  std::memset(memory_image, 0, sizeof memory_image);
  lowest_address = HIGHEST_TARGET_ADDRESS;
  highest_address = 0;
  segment_base = 0;
}

int store_data(std::uint32_t first, const unsigned char* data, int count) {
  if (count == 0) return HEX_OK;
  std::uint32_t last = first + static_cast<std::uint32_t>(count) - 1;
  if (last > HIGHEST_TARGET_ADDRESS) return HEX_OVER_64K;
  if (first < lowest_address) lowest_address = first;
  if (last > highest_address) highest_address = last;
  std::memcpy(memory_image + first, data, static_cast<std::size_t>(count));
  return HEX_OK;
}

int set_segment_base(std::string_view line, int count) {
  if (count != 2) return HEX_SYNTAX_ERROR;
  segment_base = static_cast<std::uint32_t>(read_hex_word_field(line, DATA_FIELD)) << 4;
  return HEX_OK;
}

// Checks one line and acts on its record: HEX_OK to go on, INPUT_ENDS_HERE, or an error.
int read_record(std::string_view line) {
  if (character_at(line, 0) != ':' || !is_digit_pair(line, COUNT_FIELD)) return HEX_SYNTAX_ERROR;
  int count = read_hex_byte_field(line, COUNT_FIELD);
  unsigned char data[MAX_DATA_BYTES];
  if (read_record_bytes(line, COUNT_FIELD, count, data) != 0) return HEX_SUM_ERROR;
  std::uint32_t address = static_cast<std::uint32_t>(read_hex_word_field(line, ADDRESS_FIELD));
  int type = read_hex_byte_field(line, TYPE_FIELD);
  if (type > LAST_KNOWN_RECORD) return HEX_SYNTAX_ERROR;
  switch (type) {
    case DATA_RECORD: return store_data(address + segment_base, data, count);
    case END_OF_FILE_RECORD: return INPUT_ENDS_HERE;
    case SEGMENT_RECORD: return set_segment_base(line, count);
    default: return HEX_TYPE_UNSUPPORTED;
  }
}

int read_records() {
  for (;;) {
    std::string_view line = text_input_read(&hex_input);
    // A failed read may leave the line before it incomplete: nothing after it counts.
    if (hex_input.failed) return HEX_CANNOT_READ;
    if (line.empty()) return HEX_OK;
    int result = read_record(line);
    if (result != HEX_OK) return result == INPUT_ENDS_HERE ? HEX_OK : result;
  }
}

// Messages of the results after a successful open, indexed by the result.
const MessagePair* const result_messages[] = {
    nullptr, &hex_syntax_error, &hex_sum_error, &hex_over_64k, &hex_type_unsupported, &file_cannot_read,
};

}  // namespace

bool is_record_digit(char character) { return record_digit_value(character) >= 0; }

int record_digit_value(char character) { return digit_values.of[static_cast<unsigned char>(character)]; }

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
  int sum = 0;
  for (std::size_t number = 0; number < fields; ++number, field += 2) {
    int high = record_digit_value(field[0]);
    int low = record_digit_value(field[1]);
    if ((high | low) < 0) return -1;
    int value = high * 16 + low;
    // Fields 0 to 3 are the count, the address and the type; the checksum comes last.
    if (number >= 4 && number < fields - 1) data[number - 4] = static_cast<unsigned char>(value);
    sum += value;
  }
  return sum & 0xFF;
}

int read_intel_hex(const char* name, std::int32_t* lowest, std::int32_t* highest) {
  start_image();
  if (text_input_open(&hex_input, name) != 0) {
    print_message(STANDARD_ERROR, file_cannot_open, name);
    return HEX_CANNOT_OPEN;
  }
  int result = read_records();
  text_input_close(&hex_input);
  if (result != HEX_OK) print_message(STANDARD_ERROR, *result_messages[result], name);
  *lowest = static_cast<std::int32_t>(lowest_address);
  *highest = static_cast<std::int32_t>(highest_address);
  return result;
}
