// Console text streams: every line feed reaches a terminal, a pipe or a file as CR LF. Terminals,
// and standard error wherever it leads, get whole lines, one write each, and the two streams
// keep their order; standard output to a file or a pipe goes out when its buffer is full and at
// console_finish. The program's own text and text from outside (names, source lines) pass as
// bytes; only a Windows console reads the first as UTF-8 and the second in the ANSI code page.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

namespace toolset::platform {

enum ConsoleStream { STANDARD_OUTPUT, STANDARD_ERROR };

// What each stream holds at most before it is written: standard output (large, so that a big
// output to a file or a pipe goes out in few system calls) and standard error (enough for a
// line with a long file name). A line longer than what its stream holds goes out in parts.
constexpr std::size_t CONSOLE_OUTPUT_BUFFER_SIZE = 1 << 17;
constexpr std::size_t CONSOLE_ERROR_BUFFER_SIZE = 4096;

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
// character included), %d, %ld, %u, %x, %X, %lX, %llu and %%; %u, %x and %X may have zeros
// in front up to a width (%04X). Numbers are 32 bits wide, as on the
// platform these formats come from (%x of -1 is ffffffff), but for %llu, 64 bits unsigned. The
// format is the program's own text, the %s and %c arguments text from outside.
void console_print(ConsoleStream stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
void console_print_list(ConsoleStream stream, const char* format, va_list arguments)
    __attribute__((format(printf, 2, 0)));

// From now on, text meant for standard output goes to standard error (a line at a time, as all
// text of standard error does): the product of the run is being written into standard output's
// own file or pipe. What both streams hold already is written first.
void console_send_output_to_error();

// From now on, text meant for standard error is dropped, and with it what standard output
// sends there: standard error leads to the file or pipe the product of the run is written into.
void console_drop_error_text();

// Writes what both streams still hold, a line not ended included. Returns 0, or -1 when a write
// to standard output has failed since the last call. Every program calls it on every path to
// its end, after its last text; standard output text goes to standard output again afterwards.
int console_finish();

}  // namespace toolset::platform
