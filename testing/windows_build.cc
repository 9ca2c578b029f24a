/*
 * Helpers for testing the Windows build under wine. Skip reasons are strings that are empty when a
 * test can run. why_no_windows_commands is the gate that why_not_code_page and
 * JapaneseWindowsLocale check first. The locale compiles ja_JP.UTF-8 into its own folder. It
 * accepts the environment only when cmd echoes a character as its code page 932 bytes.
 */
#include "windows_build.h"

#include <filesystem>

#include "text_bytes.h"

const char* const STANDARD_OUTPUT_ON_WINDOWS =
    "Windows has no /dev/stdout, and wine cannot tell the volume of a standard handle that Linux handed it, so "
    "the Windows programs cannot recognise standard output's file under wine";

const char* const ONLY_WINDOWS_CODE_PAGES =
    "only the Windows build takes names through a code page; elsewhere a name is its bytes, which have no look-alike";

std::string without_terminal_controls(std::string_view text) {
  std::string plain;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A byte is copied unless it is ESC followed by [; a lone ESC at the very end is copied too.
    if (text[at] != '\x1B' || at + 1 == text.size() || text[at + 1] != '[') {
      plain += text[at];
      continue;
    }
    // ESC [, parameter bytes, then one final byte from @ to ~.
    for (at += 2; at < text.size() && !(text[at] >= '@' && text[at] <= '~'); ++at) {}
  }
  return plain;
}

std::string terminal_bytes_untestable() {
  if (testing_windows_build()) return "wine's console rewrites what reaches a terminal";
  return "";
}

std::string why_no_windows_commands() {
  if (!testing_windows_build()) return "only the Windows build runs under wine, whose cmd these tests use";
  std::vector<std::string> runner = through_runner({});
  // through_runner with no words yields only the runner prefix. Its first word's file name must be
  // wine, at any path.
  if (runner.empty() || std::filesystem::path(runner.front()).filename() != "wine") {
    return "the Windows programs are not run by wine (TOOLSET_RUNNER=wine, as .ci/windows sets it)";
  }
  return "";
}

RunResult run_windows_command(const std::vector<std::string>& words, const RunOptions& options) {
  return run_command(through_runner(words), options);
}

std::string why_not_code_page(
    const std::vector<std::string>& environment, std::string_view character, std::string_view code_page_bytes) {
  if (std::string why = why_no_windows_commands(); !why.empty()) return why;
  RunOptions options;
  options.environment = environment;
  RunResult echo = run_windows_command({"cmd", "/c", "echo", std::string(character)}, options);
  // cmd ends its echo with CR LF, so the output must be exactly the code page bytes followed by CR
  // LF.
  if (echo.out == std::string(code_page_bytes) + "\r\n") return "";
  std::string settings;
  for (const std::string& setting : environment) settings += " " + setting;
  return "wine does not give Windows programs the expected code page under" + settings;
}

// folder_ exists before the body runs, being declared first. Each early return leaves environment_
// empty, with why_ saying why.
JapaneseWindowsLocale::JapaneseWindowsLocale() {
  if (why_ = why_no_windows_commands(); !why_.empty()) return;
  if (!command_exists("localedef") || !file_exists("/usr/share/i18n/locales/ja_JP")) {
    why_ = "localedef and the locale sources of ja_JP (Debian package locales) are needed";
    return;
  }
  if (run_command({"localedef", "-i", "ja_JP", "-f", "UTF-8", folder_.file("ja_JP.UTF-8")}).status != 0) {
    why_ = "localedef cannot compile the locale ja_JP.UTF-8";
    return;
  }
  environment_ = {"LC_ALL=ja_JP.UTF-8", "LOCPATH=" + folder_.path()};
  why_ = why_not_code_page(environment_, "表", sjis("表"));  // 95H 5CH in code page 932
}

const std::vector<std::string> WESTERN_WINDOWS_LOCALE = {"LC_ALL=C.UTF-8"};

std::string name_as_printed(std::string_view utf8) { return testing_windows_build() ? sjis(utf8) : std::string(utf8); }
