/*
 * Writes the language-option help lines and the two banners through print, using the common
 * message texts.
 */
#include "console_output.h"

#include "common_messages.h"

namespace toolset {

void print_language_help(const Language& language) {
  bool romanized_default = language.romanized_by_default;
  // The build default, not the current switch, picks which of the two lines shows the default
  // mark.
  print(STANDARD_OUTPUT, language, romanized_default ? romanized_option_help_default : romanized_option_help);
  print(STANDARD_OUTPUT, language, romanized_default ? japanese_option_help : japanese_option_help_default);
}

void print_version_banner(const ToolIdentity& tool) { print(STANDARD_OUTPUT, version_banner, tool.name, tool.version); }

void print_work_banner(const ToolIdentity& tool) { print(STANDARD_ERROR, work_banner, tool.name, tool.version); }

}  // namespace toolset
