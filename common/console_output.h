// What quilmore and fennawick share of their console output: the -A and -N help lines and the
// two banners.
#pragma once

#include "message.h"

namespace toolset {

// The name and version text a tool shows in its banners (both builds show the first build's name).
struct ToolIdentity {
  const char* name;
  const char* version;
};

// The -A and -N lines that end the body of both help screens, the build's default marked
// (standard output).
void print_language_help(const Language& language);

// The line that closes the help screens, after an empty line (standard output).
void print_version_banner(const ToolIdentity& tool);

// The two lines written to standard error once the output file is open.
void print_work_banner(const ToolIdentity& tool);

}  // namespace toolset
