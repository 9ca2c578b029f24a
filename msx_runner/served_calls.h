// Within the machine: one run as the system routines see it, and what they use of the Z80 and
// its memory. The BIOS (bios.cc), the BDOS (bdos.cc), the screen (text_screen.cc) and the run
// itself (msx_machine.cc) share it.
#pragma once

#include <z80ex/z80ex.h>

#include <cstdint>

#include "msx_machine.h"

namespace toolset::msxrun {

// What the system makes of the program reaching the address in PC.
enum class Outcome {
  PROGRAM,         // an address of the program: its instruction runs
  SERVED,          // a system routine did its work and set PC: to its caller, or into a hook
  WAIT_FOR_FRAME,  // the machine waits for the next frame, PC where it goes on from
  STOPPED,         // the run is over, as the RunEnd says
};

// One run: the machine, its console, its settings and how it ends.
struct Run {
  Machine& machine;
  const MachineConsole& console;
  const RunSettings& settings;
  RunEnd end;

  Outcome stop(Ending ending, std::uint16_t address = 0, unsigned value = 0, const char* entry = "") {
    end.ending = ending;
    end.address = address;
    end.value = value;
    end.entry = entry;
    return Outcome::STOPPED;
  }
  // A slot that a page has not: the page named besides.
  Outcome stop_for_slot(
      Ending ending, std::uint16_t address, unsigned slot, std::uint16_t page, const char* entry = "") {
    end.page = page;
    return stop(ending, address, slot, entry);
  }
  // What a routine ends with: RET.
  Outcome served();
  // Prints the byte on standard output; false when the console could not take it.
  bool put(std::uint8_t byte) { return console.put(console.context, byte); }
  int get_key() { return console.get(console.context); }
  // The key a routine waits for: with frames asked for, only one that has come, so that frames
  // pass while none does (no_key waits for the next frame); otherwise the next, waited for.
  int take_key() {
    if (settings.frame_limit == 0) return get_key();
    int key = peek_key();
    return key < 0 ? key : get_key();
  }
  int peek_key() { return console.peek(console.context); }
  bool key_waiting() { return peek_key() >= 0; }
  // What a routine does that asked for a key after the input's end (KEY_ENDED) or was stopped
  // while it waited (KEY_STOPPED), at the routine's own address: with frames asked for, the
  // machine waits on for them; without, a cartridge has come to rest and any other program
  // ends with INPUT_ENDED, the routine named.
  Outcome no_key(int key, std::uint16_t address, unsigned function, const char* routine);
};

inline std::uint16_t word_at(const Machine& machine, std::uint16_t address) {
  return static_cast<std::uint16_t>(
      machine.memory[address] | machine.memory[static_cast<std::uint16_t>(address + 1)] << 8);
}

// Stores a byte as the Z80 would: nothing in a page of ROM; a byte written is the program's,
// but in the system's addresses.
inline void store(Machine& machine, std::uint16_t address, std::uint8_t value) {
  if (machine.rom_page[address >> 14]) return;
  machine.memory[address] = value;
  if (machine.contents[address] == CONTENTS_NOTHING) machine.contents[address] = CONTENTS_PROGRAM;
}

inline void store_word(Machine& machine, std::uint16_t address, std::uint16_t word) {
  store(machine, address, static_cast<std::uint8_t>(word));
  store(machine, static_cast<std::uint16_t>(address + 1), static_cast<std::uint8_t>(word >> 8));
}

// Sets a byte of the system, in ROM or RAM alike, as the machine's set-up does.
inline void set_system_word(Machine& machine, std::uint16_t address, std::uint16_t word) {
  machine.memory[address] = static_cast<std::uint8_t>(word);
  machine.memory[static_cast<std::uint16_t>(address + 1)] = static_cast<std::uint8_t>(word >> 8);
}

inline std::uint16_t reg(const Machine& machine, Z80_REG_T which) { return z80ex_get_reg(machine.cpu, which); }
inline void set_reg(Machine& machine, Z80_REG_T which, std::uint16_t value) {
  z80ex_set_reg(machine.cpu, which, value);
}
inline std::uint8_t high(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
inline std::uint8_t low(std::uint16_t word) { return static_cast<std::uint8_t>(word); }
inline std::uint8_t reg_a(const Machine& machine) { return high(reg(machine, regAF)); }
void set_a(Machine& machine, std::uint8_t value);

constexpr std::uint8_t FLAG_CARRY = 0x01, FLAG_ZERO = 0x40;
// Sets or clears the flags.
void set_flags(Machine& machine, std::uint8_t flags, bool on);
inline bool flag(const Machine& machine, std::uint8_t which) { return (reg(machine, regAF) & which) != 0; }

void push(Machine& machine, std::uint16_t word);
std::uint16_t pop(Machine& machine);

// Whether the Z80 takes an interrupt now: its interrupts are on.
inline bool interrupts_on(const Machine& machine) { return reg(machine, regIFF1) != 0; }
void enable_interrupts(Machine& machine);

}  // namespace toolset::msxrun
