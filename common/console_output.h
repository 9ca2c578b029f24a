// What quilmore and fennawick share of their console output: the error printers, the -A and
// -N help lines and the two banners.
#pragma once

#include "console.h"
#include "language.h"

namespace toolset {

// The name and version text a tool shows in its banners (both builds show the first build's name).
struct ToolIdentity {
  const char* name;
  const char* version;
};

// Writes the message in the language in force.
void write_message(ConsoleStream stream, const MessagePair& message);

// Writes the message in the language in force as a format filled with the arguments, which
// pass as they came (console_print).
void print_message(ConsoleStream stream, MessagePair format, ...);  // by value: va_start needs no reference

// Writes the message in the language in force to standard error, then a line feed and a bell.
void print_error(const MessagePair& message);

// The same, with the format filled with one text argument.
void print_error_arg(const MessagePair& format, const char* argument);

// The -A and -N lines that end the body of both help screens (standard output).
void print_language_help(void);

// The line that closes the help screens, after an empty line (standard output).
void print_version_banner(const ToolIdentity& tool);

// The two lines written to standard error once the output file is open.
void print_work_banner(const ToolIdentity& tool);

}  // namespace toolset
