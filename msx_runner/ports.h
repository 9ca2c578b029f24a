// The ports of the machine, as the Z80 reads and writes them (the low eight bits of the address
// decide, as on every MSX):
//
// 98H, 99H  the video chip (video_chip.h)
// A0H-A2H   the sound chip: A0H selects a register, A1H writes it, A2H reads it; the registers
//           are kept and nothing sounds; the joystick lines (register 14) read idle
// A8H       the primary slot register: reads the slot of each page, takes a write that keeps
//           every page in a slot the machine has there
// A9H       the keyboard matrix: no key is pressed
// AAH, ABH  the rest of the keyboard's interface: written and read back, without effect
//
// Any other port, or a direction a port has not, ends the run: the callbacks note the access in
// the machine (port_fault), and the run ends after the instruction.
#pragma once

#include <cstdint>

#include "msx_machine.h"

namespace toolset::msxrun {

std::uint8_t read_port(Machine& machine, std::uint8_t port);
void write_port(Machine& machine, std::uint8_t port, std::uint8_t value);

// The device an MSX has at the port, or nullptr for none.
const char* port_device(std::uint8_t port);

// The slot of each page as port A8H gives it, page 0 in the low bits.
std::uint8_t slot_register(const Machine& machine);

// The first page the slot register's value would put in a slot it has not there, or -1.
int page_without_slot(const Machine& machine, std::uint8_t slots);

}  // namespace toolset::msxrun
