// What quilmore and fennawick share of their console output: the error printers, the -A and
// -N help lines, the two banners, and the first and last steps of writing the output file.
#pragma once

#include "console.h"
#include "language.h"
#include "system_io.h"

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

// The first step of both tools' output: creates the file (output_file_create). A failure is
// reported on standard error with the tool's cannot-open message, or the message of a folder
// that is read only, naming the file. Once the file is open, the report that follows goes to
// standard error when the file is standard output itself, so that the file or pipe holds the
// product alone; then the work banner is written. 0, or -1 after the message.
int start_output_file(OutputFile* file, const char* name, const char* input_name, const MessagePair& cannot_open,
                      const ToolIdentity& tool);

// The last step of both tools: makes the written file readable and writable (a failure is
// reported and changes nothing else; a device is left alone) and reports its name, on standard
// output.
void finish_written_file(const OutputFile& file, const char* name);
