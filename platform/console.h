// Console text streams. Both are text streams: every line feed written reaches the console,
// a pipe or a redirected file as a carriage return and a line feed. Standard error is written
// at once; standard output too when it is a terminal, and otherwise gathered in one buffer
// that console_finish hands to the system.
//
// Text is of two kinds: the program's own (messages, formats) and text from outside (file
// names, option letters, source lines). Both reach pipes and files as the bytes they are; only
// a Windows console, which is written in UTF-16, reads the first as UTF-8 and the second in
// the ANSI code page.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

enum ConsoleStream { STANDARD_OUTPUT, STANDARD_ERROR };

// Whether the stream shows the program's Japanese texts in UTF-8 rather than Shift-JIS: it is a
// terminal, and the user's terminals show UTF-8 (system_terminal_shows_utf8). Pipes and files
// never do. Decided when first asked.
bool console_shows_utf8(ConsoleStream stream);

// Writes the program's own text, unchanged apart from the line feeds; NUL and every other
// byte pass.
void console_write(ConsoleStream stream, std::string_view text);

// Writes text from outside the program the same way.
void console_write_outside(ConsoleStream stream, std::string_view text);

// Formatted printing with the conversions the programs' messages use: %s, %.<n>s, %c (a NUL
// character included), %d, %ld, %x, %X, %lX, %llu and %%. Numbers are 32 bits wide, as on the
// platform these formats come from (%x of -1 is ffffffff), but for %llu, 64 bits unsigned. The
// format is the program's own text, the %s and %c arguments text from outside.
void console_print(ConsoleStream stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
void console_print_list(ConsoleStream stream, const char* format, va_list arguments)
    __attribute__((format(printf, 2, 0)));

// From now on, text meant for standard output goes to standard error (at once, as all text of
// standard error does): the product of the run is being written into standard output's own
// file or pipe. What standard output holds already is written first.
void console_send_output_to_error();

// From now on, text meant for standard error is dropped, and with it what standard output
// sends there: standard error leads to the file or pipe the product of the run is written into.
void console_drop_error_text();

// Writes what standard output still holds. Returns 0, or -1 when a write to standard output
// has failed since the last call. Every program calls it once, on every path to its end;
// standard output text goes to standard output again afterwards.
int console_finish();
