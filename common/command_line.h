// Reading the command lines of quilmore and fennawick: hexadecimal values, option letters,
// option values, and the output file name derived from the input name.
#pragma once

#include <cstddef>
#include <cstdint>

// The text as a hexadecimal number. Every byte that is not 0-9, a-f or A-F counts as a zero
// digit in its place; the value wraps modulo 2 to the 32nd, so only the last eight characters
// count. Never fails.
std::int32_t parse_hex(const char* text);

// 0 when the low eight bits of the character are an ASCII letter, -1 otherwise.
int is_ascii_letter(int character);

// The value of an option letter that ends its argument: the next argument when it is not the
// last one and does not begin with "-"; nullptr when the value is missing.
const char* detached_option_value(int argc, char* const argv[], int index);

// The extension that -k sets: at most 99 characters; empty unless -k filled it.
constexpr std::size_t OUTPUT_EXTENSION_SIZE = 100;
extern char output_extension[OUTPUT_EXTENSION_SIZE];

// Copies the text into a buffer of the given size: 0, or -1 (buffer unchanged) when it does
// not fit with its terminator.
int copy_text(char* buffer, std::size_t size, const char* text);

// Replaces the last extension of the name in the buffer (a dot in a folder name never counts)
// by output_extension, or by ".bin" when that is empty. A double-byte character of the names'
// encoding counts whole (system_is_lead_byte): its second byte is never a folder separator.
// Returns 0, or -1 with the name left unchanged when it is empty or the new name would not fit
// the buffer's size.
int derive_output_name(char* name, std::size_t size);
