// Reading the command lines of quilmore and fennawick: hexadecimal values, option letters,
// option values, and the output file name derived from the input name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "message.h"

namespace toolset {

// The text as a hexadecimal number. Every byte that is not 0-9, a-f or A-F counts as a zero
// digit in its place; the value wraps modulo 2 to the 32nd, so only the last eight characters
// count. Never fails.
std::int32_t parse_hex(const char* text);

// Whether the character can be one more option letter in the argument of the one before it:
// an ASCII letter, A-Z or a-z, by the low eight bits of the character.
bool is_option_letter(int character);

// The value of an option letter that ends its argument: the next argument when it is not the
// last one and does not begin with "-"; nullptr when the value is missing.
const char* detached_option_value(int argc, char* const argv[], int index);

// Acts on a letter of the language: A selects romanized messages, N Japanese ones. Returns
// whether it was one.
bool select_language(Language& language, char letter);

// The store of the extension that -k sets: at most 99 characters.
constexpr std::size_t OUTPUT_EXTENSION_SIZE = 100;

// Copies the text into a buffer of the given size, which may hold the text already: 0, or -1
// (buffer unchanged) when it does not fit with its terminator.
int copy_text(char* buffer, std::size_t size, const char* text);

// Replaces the last extension of the name in the buffer (a dot in a folder name never counts)
// by the extension text, or by ".bin" when that is empty; a dot is put in front of a text that
// has none. A double-byte character of the names' encoding counts whole (system_is_lead_byte):
// its second byte is never a folder separator. Returns 0, or -1 with the name left unchanged
// when it is empty or the new name would not fit the buffer's size.
int derive_output_name(char* name, std::size_t size, const char* extension);

// The name of the output file. A given name stands as it is, unless an extension text was
// given: then, in the buffer, it gets that extension (derive_output_name); the given name may
// be the buffer itself. With no name given, or an empty one, the buffer holds the input name
// with the extension text, or ".bin", in place of its own; an empty input name stays empty.
// Returns the name, or nullptr when the name to be built would not fit the buffer's capacity:
// a name is never cut short.
const char* settle_output_name(
    const char* given, const char* input, const char* extension, char* buffer, std::size_t capacity);

// The same, or nullptr after the tool's message that the name would not fit, on standard error in
// the language.
const char* settled_output_name(const char* given, const char* input, const char* extension, char* buffer,
    std::size_t capacity, const Language& language, const Message<>& too_long);

// The check of an address or size option: 0 to FFFEH are taken, FFFFH and above are not.
enum AddressCheck { ADDRESS_TAKEN, ADDRESS_BELOW_ZERO, ADDRESS_ABOVE_LIMIT };
AddressCheck check_address(std::int32_t value);

}  // namespace toolset
