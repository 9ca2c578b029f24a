// The bytes of console text as the tests expect them, worked out independently of the programs:
// line ends and the Shift-JIS of Japanese texts. No GoogleTest here: the fuzz targets use these
// too.
#pragma once

#include <string>
#include <string_view>

// The text as the programs' text streams write it: every line feed becomes CR LF.
std::string crlf(std::string_view text);

// The UTF-8 text converted to Shift-JIS (code page 932) by the system's iconv, independently
// of the conversion the build applies to the programs' message tables.
std::string sjis(std::string_view utf8);

// The bytes a console stream gets for a text written in UTF-8 in the tests: CR LF line ends, and
// the text in UTF-8 on a terminal that shows it, in Shift-JIS elsewhere.
std::string console_text(std::string_view utf8, bool utf8_terminal);
