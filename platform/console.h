// Console text streams. Both are text streams: every line feed written reaches the console,
// a pipe or a redirected file as a carriage return and a line feed. Standard error is written
// at once; standard output too when it is a terminal, and otherwise gathered in one buffer
// that console_finish hands to the system.
#pragma once

#include <cstddef>
#include <string_view>

enum ConsoleStream { STANDARD_OUTPUT, STANDARD_ERROR };

// Writes the bytes unchanged apart from the line feeds; NUL and every other byte pass.
void console_write(ConsoleStream stream, std::string_view text);

// Formatted printing with the conversions the programs' messages use: %s, %.<n>s, %c (a NUL
// character included), %d, %ld, %x, %X, %lX and %%. Numbers are 32 bits wide, as on the
// platform these formats come from: %x of -1 is ffffffff.
void console_print(ConsoleStream stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes what standard output still holds. Returns 0, or -1 when a write to standard output
// has failed since the last call. Every program calls it once, on every path to its end.
int console_finish();
