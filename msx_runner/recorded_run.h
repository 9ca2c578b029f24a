// For the tests: a run of the machine of msx_machine.h on a file given as bytes, with the keys
// given as bytes, recorded: its output gathered into a string, how it ended told in words, the
// first addresses it ran and the machine as the run left it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msx_machine.h"

struct RecordedRun {
  std::string printed;                                // every byte the program printed, in order
  std::string ending;                                 // how the run ended, in words (describe)
  toolset::msxrun::FileCheck check;                   // what the machine found in the file
  toolset::msxrun::RunEnd end;                        // how the run ended, when the file was taken
  std::vector<std::uint16_t> first_addresses;         // the addresses of the first instructions executed
  std::shared_ptr<toolset::msxrun::Machine> machine;  // as the run left it
  std::string screen;                                 // the text of the screen at the end (screen_text)
};

// The text of a screen (screen_text) as msxrun-openmsx shows it: "?" for a character that is not
// printable ASCII, the empty rows at the end left out.
std::vector<std::string> as_openmsx_shows(const std::string& screen);

constexpr std::size_t TRACED_INSTRUCTIONS = 16;  // the length of first_addresses at most

// How a run goes besides its file: the keys of standard input, and the settings.
struct RunConditions {
  std::string_view keys = "";
  unsigned long long step_limit = toolset::msxrun::DEFAULT_STEP_LIMIT;
  unsigned long long frame_limit = 0;
  unsigned frame_length = toolset::msxrun::FRAME_60_HZ;
};

// Loads the file's bytes as the kind and runs them.
RecordedRun run_file(toolset::msxrun::MachineKind kind, std::string_view file, const RunConditions& conditions);

inline RecordedRun run_file(toolset::msxrun::MachineKind kind, std::string_view file, std::string_view keys = "",
    unsigned long long step_limit = toolset::msxrun::DEFAULT_STEP_LIMIT) {
  RunConditions conditions;
  conditions.keys = keys;
  conditions.step_limit = step_limit;
  return run_file(kind, file, conditions);
}
inline RecordedRun run_bload_file(std::string_view file, std::string_view keys = "",
    unsigned long long step_limit = toolset::msxrun::DEFAULT_STEP_LIMIT) {
  return run_file(toolset::msxrun::MachineKind::BASIC, file, keys, step_limit);
}
inline RecordedRun run_com_file(std::string_view file, std::string_view keys = "",
    unsigned long long step_limit = toolset::msxrun::DEFAULT_STEP_LIMIT) {
  return run_file(toolset::msxrun::MachineKind::CPM, file, keys, step_limit);
}
inline RecordedRun run_rom_file(std::string_view file, std::string_view keys = "",
    unsigned long long step_limit = toolset::msxrun::DEFAULT_STEP_LIMIT) {
  return run_file(toolset::msxrun::MachineKind::ROM, file, keys, step_limit);
}
