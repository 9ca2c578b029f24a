/*
 * Provides the helpers that system routines use on the Z80 through z80ex registers. Edits to A and
 * the flags keep the rest of AF, and push and pop move SP by two around a little-endian word,
 * wrapping at 16 bits. Run::served returns from a routine by popping PC. no_key decides what a
 * routine does when its key is missing or the run is stopped.
 */
#include "served_calls.h"

namespace toolset::msxrun {

void set_a(Machine& machine, std::uint8_t value) {
  set_reg(machine, regAF, static_cast<std::uint16_t>(value << 8 | (reg(machine, regAF) & 0xFF)));
}

void set_flags(Machine& machine, std::uint8_t flags, bool on) {
  std::uint16_t af = reg(machine, regAF);
  set_reg(machine, regAF, static_cast<std::uint16_t>(on ? af | flags : af & ~flags));
}

void push(Machine& machine, std::uint16_t word) {
  // SP is lowered before the store, as the Z80's PUSH does; SP 0000H wraps to FFFEH.
  std::uint16_t sp = static_cast<std::uint16_t>(reg(machine, regSP) - 2);
  store_word(machine, sp, word);
  set_reg(machine, regSP, sp);
}

std::uint16_t pop(Machine& machine) {
  std::uint16_t sp = reg(machine, regSP);
  set_reg(machine, regSP, static_cast<std::uint16_t>(sp + 2));
  return word_at(machine, sp);
}

void enable_interrupts(Machine& machine) {
  set_reg(machine, regIFF1, 1);
  set_reg(machine, regIFF2, 1);
}

Outcome Run::served() {
  set_reg(machine, regPC, pop(machine));
  return Outcome::SERVED;
}

Outcome Run::no_key(int key, std::uint16_t address, unsigned function, const char* routine) {
  if (key == KEY_STOPPED) return stop(Ending::STOPPED, address);
  if (settings.frame_limit != 0) {
    enable_interrupts(machine);  // the BIOS waits for a key with interrupts on
    return Outcome::WAIT_FOR_FRAME;
  }
  // Without frames, a cartridge waiting for a key is taken to be at rest, at its current PC.
  if (machine.kind == MachineKind::ROM) return stop(Ending::AT_REST, reg(machine, regPC));
  return stop(Ending::INPUT_ENDED, address, function, routine);
}

}  // namespace toolset::msxrun
