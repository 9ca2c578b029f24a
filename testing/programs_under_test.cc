/*
 * Names and locates the programs under test from environment variables, falling back to the
 * build's own folder and no suffix, and puts an optional runner's words in front of a command.
 */
#include "programs_under_test.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

std::string environment_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // A variable set to the empty string counts as unset, so the fallback applies.
  return value && *value ? value : fallback;
}

std::string programs_folder() { return environment_or("TOOLSET_BIN_DIR", TOOLSET_BIN_DIR_DEFAULT); }

std::vector<std::string> programs_under_test() {
  const std::string suffix = environment_or("TOOLSET_EXE_SUFFIX", "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(programs_folder())) {
    std::string name = entry.path().filename().string();
    // Files no longer than the suffix are skipped: with .exe, a file named .exe gives no program,
    // and sorn.exe gives sorn.
    if (!entry.is_regular_file() || name.size() <= suffix.size()) continue;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    names.push_back(name.substr(0, name.size() - suffix.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string program_path(const std::string& name) {
  return programs_folder() + "/" + name + environment_or("TOOLSET_EXE_SUFFIX", "");
}

bool testing_windows_build() { return environment_or("TOOLSET_EXE_SUFFIX", "") == ".exe"; }

std::vector<std::string> through_runner(const std::vector<std::string>& command) {
  std::vector<std::string> words;
  std::istringstream runner(environment_or("TOOLSET_RUNNER", ""));
  // The runner's value is split at whitespace; quotes in it are not interpreted.
  for (std::string word; runner >> word;) words.push_back(word);
  words.insert(words.end(), command.begin(), command.end());
  return words;
}
