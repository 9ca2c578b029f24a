// For the tests: a run of the machine of msx_machine.h on a file given as bytes, with the keys
// given as bytes, its output gathered into a string and how it ended told in words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msx_machine.h"

struct MachineRun {
  std::string printed;                         // every byte the program printed, in order
  std::string ending;                          // how the run ended, in words (describe)
  toolset::msxrun::FileCheck check;            // what the machine found in the file
  toolset::msxrun::RunEnd end;                 // how the run ended, when the file was taken
  std::vector<std::uint16_t> first_addresses;  // the addresses of the first instructions executed
};

constexpr std::size_t TRACED_INSTRUCTIONS = 16;  // the length of first_addresses at most

// Loads the file's bytes as the kind and runs them with the keys as standard input.
MachineRun run_file(toolset::msxrun::MachineKind kind, std::string_view file, std::string_view keys = "",
    unsigned long long step_limit = toolset::msxrun::DEFAULT_STEP_LIMIT);

inline MachineRun run_bload_file(std::string_view file, std::string_view keys = "",
    unsigned long long step_limit = toolset::msxrun::DEFAULT_STEP_LIMIT) {
  return run_file(toolset::msxrun::MachineKind::BASIC, file, keys, step_limit);
}
inline MachineRun run_com_file(std::string_view file, std::string_view keys = "",
    unsigned long long step_limit = toolset::msxrun::DEFAULT_STEP_LIMIT) {
  return run_file(toolset::msxrun::MachineKind::CPM, file, keys, step_limit);
}
inline MachineRun run_rom_file(std::string_view file, std::string_view keys = "",
    unsigned long long step_limit = toolset::msxrun::DEFAULT_STEP_LIMIT) {
  return run_file(toolset::msxrun::MachineKind::ROM, file, keys, step_limit);
}
