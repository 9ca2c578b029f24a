#include "console_output.h"

#include <cstdarg>

#include "common_messages.h"
#include "console.h"

namespace toolset {

static const char BELL = 7;
static const char* const AUTHOR_NOTICE = "by the tov MSX toolset developers";
static const char* const PLATFORM_NAME = "Windows";

void write_message(ConsoleStream stream, const MessagePair& message) {
  console_write(stream, in_language(message, stream));
}

void print_message(ConsoleStream stream, MessagePair format, ...) {
  va_list arguments;
  va_start(arguments, format);
  console_print_list(stream, in_language(format, stream), arguments);
  va_end(arguments);
}

void print_error(const MessagePair& message) {
  write_message(STANDARD_ERROR, message);
  console_print(STANDARD_ERROR, "\n%c", BELL);
}

void print_error_arg(const MessagePair& format, const char* argument) {
  print_message(STANDARD_ERROR, format, argument);
  console_print(STANDARD_ERROR, "\n%c", BELL);
}

// One help line, with the default marker when its language is the build's default.
static void print_option_help(const MessagePair& line, bool is_build_default) {
  write_message(STANDARD_OUTPUT, line);
  if (is_build_default) write_message(STANDARD_OUTPUT, default_marker);
  console_write(STANDARD_OUTPUT, "\n");
}

void print_language_help(void) {
  print_option_help(romanized_option_help, default_romanized != 0);
  print_option_help(japanese_option_help, default_romanized == 0);
}

void print_version_banner(const ToolIdentity& tool) {
  console_print(
      STANDARD_OUTPUT, "\n     tov %s ver %s for %s %s\n", tool.name, tool.version, PLATFORM_NAME, AUTHOR_NOTICE);
}

void print_work_banner(const ToolIdentity& tool) {
  console_print(
      STANDARD_ERROR, "\ttov %s   ver%s   for %s\n\t\t\t%s\n", tool.name, tool.version, PLATFORM_NAME, AUTHOR_NOTICE);
}

}  // namespace toolset
