/*
 * Reads the pieces of a command line and builds the output file name. The option walks use
 * parse_hex, is_option_letter and detached_option_value. settle_output_name either returns the
 * given name, or copies a name into the caller's buffer with copy_text and has derive_output_name
 * replace its extension from the point extension_start finds. settled_output_name adds the message
 * when that fails.
 */
#include "command_line.h"

#include <cstring>

#include "system_io.h"

namespace toolset {

std::int32_t parse_hex(const char* text) {
  std::uint32_t value = 0;
  for (const unsigned char* next = reinterpret_cast<const unsigned char*>(text); *next != '\0'; ++next) {
    unsigned digit = 0;
    if (*next >= '0' && *next <= '9') digit = *next - '0';
    else if (*next >= 'a' && *next <= 'f') digit = *next - 'a' + 10;
    else if (*next >= 'A' && *next <= 'F') digit = *next - 'A' + 10;
    // Unsigned, so the shift wraps: in "123456789" the leading 1 is shifted out, leaving
    // 23456789H.
    value = (value << 4) + digit;
  }
  // The bits come back signed: "FFFFFFFF" gives -1, left for check_address to refuse.
  return static_cast<std::int32_t>(value);
}

bool is_option_letter(int character) {
  unsigned char byte = static_cast<unsigned char>(character);
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

const char* detached_option_value(int argc, char* const argv[], int index) {
  int next = index + 1;
  // next < argc - 1 keeps the last argument a file name: for {tool, -o, prog.com}, argc is 3 and
  // next, 2, fails the test.
  return next < argc - 1 && argv[next][0] != '-' ? argv[next] : nullptr;
}

int copy_text(char* buffer, std::size_t size, const char* text) {
  std::size_t length = std::strlen(text);
  if (length >= size) return -1;
  // memmove, as the text may already lie in the buffer.
  std::memmove(buffer, text, length + 1);
  return 0;
}

namespace {

// Where the extension of the name's last path component begins (its dot), or the name's end.
// The scan runs forwards, as only a walk from the start tells the second byte of a double-byte
// character (which may be 5CH, the backslash) from a character of its own.
std::size_t extension_start(const char* name, std::size_t length) {
  std::size_t dot = length;
  for (std::size_t i = 0; i < length; ++i) {
    char c = name[i];
    if (c == '.') dot = i;
    else if (c == '/' || c == '\\') dot = length;
    else if (platform::system_is_lead_byte(static_cast<unsigned char>(c)) && i + 1 < length) ++i;
  }
  return dot;
}

}  // namespace

int derive_output_name(char* name, std::size_t size, const char* extension) {
  std::size_t length = std::strlen(name);
  if (length == 0) return -1;
  if (extension[0] == '\0') extension = ".bin";
  const char* dot = extension[0] == '.' ? "" : ".";
  std::size_t stem = extension_start(name, length);
  std::size_t dot_length = std::strlen(dot);
  std::size_t extension_length = std::strlen(extension);
  // The >= leaves room for the terminator: "abc.hex" gives 3 + 1 + 3 = 7, below 8, in an 8-byte
  // buffer.
  if (stem + dot_length + extension_length >= size) return -1;
  std::memcpy(name + stem, dot, dot_length);
  std::memcpy(name + stem + dot_length, extension, extension_length + 1);
  return 0;
}

const char* settle_output_name(
    const char* given, const char* input, const char* extension, char* buffer, std::size_t capacity) {
  bool derive_from_input = given == nullptr || given[0] == '\0';
  // A given name with no extension text is returned where it stands, uncopied.
  if (!derive_from_input && extension[0] == '\0') return given;
  if (copy_text(buffer, capacity, derive_from_input ? input : given) != 0) return nullptr;
  // An empty input name is copied and returned empty, as derive_output_name would refuse it.
  if (buffer[0] != '\0' && derive_output_name(buffer, capacity, extension) != 0) return nullptr;
  return buffer;
}

const char* settled_output_name(const char* given, const char* input, const char* extension, char* buffer,
    std::size_t capacity, const Language& language, const Message<>& too_long) {
  const char* name = settle_output_name(given, input, extension, buffer, capacity);
  if (name == nullptr) print(STANDARD_ERROR, language, too_long);
  return name;
}

// The first value refused above: FFFEH is the largest address or size taken.
constexpr std::int32_t ADDRESS_LIMIT = 0xFFFF;

AddressCheck check_address(std::int32_t value) {
  if (value < 0) return ADDRESS_BELOW_ZERO;
  return value >= ADDRESS_LIMIT ? ADDRESS_ABOVE_LIMIT : ADDRESS_TAKEN;
}

bool select_language(Language& language, char letter) {
  if (letter != 'A' && letter != 'N') return false;
  language.romanized = letter == 'A';
  return true;
}

}  // namespace toolset
