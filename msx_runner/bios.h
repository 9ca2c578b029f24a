// The MSX BIOS as the machine serves it: the entries of bios_entries.def, each a routine that
// does its work and returns to the caller, and the interrupt routine.
#pragma once

#include <cstdint>

#include "served_calls.h"

namespace toolset::msxrun {

// Serves the BIOS entry at the address: its routine, or the end of the run that names it.
Outcome serve_bios(Run& run, std::uint16_t address);

// The name of the BIOS entry at the address, or nullptr.
const char* bios_entry_name(std::uint16_t address);

// The interrupt routine (0038H), run when the Z80 takes the chip's interrupt in mode 1: its work
// may call the hooks H.KEYI and H.TIMI, each returning to a point of its own in the system
// (interrupt_return_point), where it goes on.
Outcome serve_interrupt(Run& run);
// Whether the address is one of those points, for the kind; and the routine going on there.
bool is_interrupt_return_point(MachineKind kind, std::uint16_t address);
Outcome resume_interrupt(Run& run, std::uint16_t address);

}  // namespace toolset::msxrun
