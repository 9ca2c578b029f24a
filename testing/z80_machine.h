// Two small emulated Z80 machines that run the files the toolset makes, so that tests can show
// that those files really load, start and print what they should. The Z80 core is libz80ex.
//
// MSX-BASIC: a BLOAD file loads and starts as with BLOAD "FILE",R under Disk BASIC, in 64 KiB
// of RAM. Of the BIOS (below 4000H) only CHPUT is there; a return from the run address ends the
// run, and a call to any other address below 4000H ends it with an error.
// CP/M: a .COM file loads at 0100H and starts there. The BDOS serves functions 0, 2 and 9;
// function 0, a jump to 0000H or a return from the program ends the run.
//
// Every run stops after a number of steps, so a jump that goes astray cannot hang a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How a run went.
struct MachineRun {
  std::string printed;                         // every character the program printed, in order
  std::string error;                           // empty when the program ended as a program should; else what stopped it
  std::vector<std::uint16_t> first_addresses;  // the addresses of the first instructions executed
};

// Instructions, prefix bytes and served system calls count one step each.
constexpr long DEFAULT_STEP_LIMIT = 5'000'000;
constexpr std::size_t TRACED_INSTRUCTIONS = 16;  // the length of first_addresses at most

// Loads the BLOAD file's bytes and calls its run address.
MachineRun run_bload_file(std::string_view file, long step_limit = DEFAULT_STEP_LIMIT);

// Loads the .COM file's bytes at 0100H and starts them there.
MachineRun run_com_file(std::string_view file, long step_limit = DEFAULT_STEP_LIMIT);
