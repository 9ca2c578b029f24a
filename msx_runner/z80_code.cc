/*
 * Builds the tests' files from Z80 bytes: plain byte strings, BLOAD files whose header comes from
 * bload_header, zero-filled cartridge images, and a routine that prints bytes.
 */
#include "z80_code.h"

#include "tool_files.h"

std::string bytes(std::initializer_list<int> values) {
  std::string result;
  for (int value : values) result += static_cast<char>(value);
  return result;
}

std::string bload(std::uint16_t load_address, std::uint16_t run_address, const std::string& data) {
  return bload_header(load_address, static_cast<std::uint16_t>(data.size()), run_address) + data;
}

std::string cartridge(std::size_t size, std::uint16_t init, const std::string& code,
    std::initializer_list<std::pair<std::size_t, std::string>> extra) {
  std::string image(size, '\0');
  // The INIT address goes low byte first: 4010H gives 41H 42H 10H 40H.
  image.replace(0, 4, bytes({'A', 'B', init & 0xFF, init >> 8}));
  image.replace(0x10, code.size(), code);
  for (const auto& [offset, text] : extra) image.replace(offset, text.size(), text);
  return image;
}

std::string print_bytes_at(std::initializer_list<int> addresses) {
  std::string code;
  // Each address becomes LD A,(nn) and then CALL 00A2H (CHPUT).
  for (int address : addresses) code += bytes({0x3A, address & 0xFF, address >> 8, 0xCD, 0xA2, 0x00});
  return code + bytes({0xC9});
}
