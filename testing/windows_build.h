// Testing the Windows build under wine: the reasons tests skip it or other builds, the commands
// of the Windows system (cmd), its code pages, and what its console does to a terminal.
// running_programs.h tells whether the programs under test are that build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files_and_folders.h"
#include "running_programs.h"

// Why tests of a file or pipe that is also the program's standard output skip the Windows
// build under wine.
extern const char* const STANDARD_OUTPUT_ON_WINDOWS;

// Why a test of names in a Windows code page is skipped on other builds.
extern const char* const ONLY_WINDOWS_CODE_PAGES;

// The text without the terminal control sequences (ESC [ ... letter) that wine's console puts
// around what it shows.
std::string without_terminal_controls(std::string_view text);

// Why the exact bytes that reach a terminal cannot be tested here, or empty when they can: wine
// runs a console of its own on a terminal and rewrites what reaches it (cursor and line-wrap
// controls).
std::string terminal_bytes_untestable();

// Why commands of the Windows system itself (cmd) cannot be run here, or empty when they can:
// they run under wine, for the Windows build.
std::string why_no_windows_commands();

// Runs a command of the Windows system (such as cmd /c) through TOOLSET_RUNNER.
RunResult run_windows_command(const std::vector<std::string>& words, const RunOptions& options = RunOptions());

// Why wine does not give the Windows build the ANSI code page under the environment, or empty
// when it does: cmd echoes the character (UTF-8) into a pipe as the bytes the code page has
// for it.
std::string why_not_code_page(
    const std::vector<std::string>& environment, std::string_view character, std::string_view code_page_bytes);

// The settings under which wine gives the Windows build the Japanese ANSI code page 932: wine
// takes the code page from the locale, and under a UTF-8 one it hands the programs their UTF-8
// arguments in Shift-JIS and shows the files they name in UTF-8. The locale ja_JP.UTF-8 is
// compiled into a folder of its own (LOCPATH), so that none need be installed.
class JapaneseWindowsLocale {
 public:
  JapaneseWindowsLocale();
  // Why the Windows build cannot run with code page 932 here, or empty when it can.
  const std::string& unavailable() const { return why_; }
  // LC_ALL and LOCPATH settings for RunOptions::environment.
  const std::vector<std::string>& environment() const { return environment_; }

 private:
  TemporaryFolder folder_;
  std::string why_;
  std::vector<std::string> environment_;
};

// The setting under which wine gives the Windows build the Western ANSI code page 1252, that of
// an English Windows: the locale C.UTF-8, which every system has.
extern const std::vector<std::string> WESTERN_WINDOWS_LOCALE;

// A file name as the programs print it: the Windows build in the ANSI code page, which
// JapaneseWindowsLocale makes 932; other builds as it was given (UTF-8 in the tests).
std::string name_as_printed(std::string_view utf8);
