/*
 * Builds the expected bytes of the tools' files: program bytes, BLOAD headers and Intel HEX text.
 * intel_hex_file cuts the bytes into 16-byte slices for intel_hex_record. That function packs
 * count, address and type in front of the data as hex digits. intel_hex_line then sums the digit
 * pairs and appends the checksum.
 */
#include "tool_files.h"

namespace {

// The word low byte first, as the Z80 keeps it.
std::string little_endian(std::uint16_t word) { return {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)}; }

// The bytes in upper-case hexadecimal, two digits each.
std::string hex_digits(std::string_view bytes) {
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string digits;
  // Reading each byte as unsigned char keeps byte >> 4 within 0 to 15 for bytes of 80H and above.
  for (unsigned char byte : bytes) digits += {DIGITS[byte >> 4], DIGITS[byte & 0xF]};
  return digits;
}

}  // namespace

std::string program_bytes(std::size_t length) {
  std::string bytes;
  // Byte i is i*7+1 modulo 256, so 01, 08, 0F and on. A step of 7 never wraps to a difference of
  // 0.
  for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(i * 7 + 1);
  return bytes;
}

std::string bload_header(std::uint16_t load_address, std::uint16_t load_size, std::uint16_t run_address) {
  return "\xFE" + little_endian(load_address) + little_endian(load_size) + little_endian(run_address);
}

std::string intel_hex_line(std::string_view digits) {
  unsigned sum = 0;
  // The sum counts only whole digit pairs; an odd last digit is still written but not summed.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    sum += std::stoul(std::string(digits.substr(i, 2)), nullptr, 16);
  return ":" + std::string(digits) + hex_digits(std::string(1, static_cast<char>(0x100 - (sum & 0xFF)))) + "\n";
}

std::string intel_hex_record(unsigned address, std::string_view data, unsigned type) {
  const char head[] = {static_cast<char>(data.size()), static_cast<char>(address >> 8), static_cast<char>(address),
      static_cast<char>(type)};
  return intel_hex_line(hex_digits(std::string_view(head, sizeof head)) + hex_digits(data));
}

std::string intel_hex_file(unsigned first_address, std::string_view bytes) {
  std::string text;
  for (std::size_t offset = 0; offset < bytes.size(); offset += 16) {
    // substr cuts the last slice short, so 20 bytes give records of 16 and 4. Empty bytes give no
    // data record.
    text += intel_hex_record(first_address + static_cast<unsigned>(offset), bytes.substr(offset, 16));
  }
  return text + INTEL_HEX_END_OF_FILE;
}
