// Expected texts that several test programs compare with, each written here once: the help
// screens of quilmore and fennawick and the banners of both tools. In UTF-8 with plain line
// feeds, like every expected text of the tests; crlf(sjis(...)) gives the bytes that a pipe or
// a file receives.
#pragma once

#include <string>

// The greeting of the bundled example, as each of its programs prints it on an MSX or CP/M
// machine, without the line end.
inline constexpr char EXAMPLE_GREETING[] = "Hello from the tov MSX toolset!";

// The mark that sorn puts in front of each line it comments out.
inline constexpr char SORN_COMMENT_MARK[] = ";Comment out by sorn: ";

// The two EQU lines that sorn writes before the source, for its target: -cpm, or -basic.
std::string sorn_equ_lines(bool cpm_target);

// The two lines that the tool ("quilmore" or "fennawick") writes to standard error once its
// output file is open.
std::string work_banner(const std::string& tool);

// The line that closes the tool's help screens, after an empty line.
std::string version_banner(const std::string& tool);

// The -A and -N lines that end the body of both tools' help screens, in one language, for a
// build whose default language is romanized or Japanese: its own language's line is marked.
std::string language_help_lines(bool romanized_default, bool romanized);

// The whole help screen of one build (quilmore, quilmorea, fennawick or fennawicka) in one
// language; fennawick's ends with its bell.
std::string help_screen_text(const std::string& program, bool romanized);
