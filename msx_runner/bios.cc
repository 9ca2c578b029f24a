#include "bios.h"

#include <iterator>

#include "ports.h"
#include "text_screen.h"
#include "work_area.h"

namespace toolset::msxrun {
namespace {

constexpr std::uint8_t BIOS_SLOT = 0;
constexpr std::uint16_t CALSLT = 0x001C, ENASLT = 0x0024, CALLF = 0x0030;
constexpr std::uint16_t PAGE_SIZE = 0x4000;

// ---- The screen and the video chip ----

Outcome print_character(Run& run) {
  std::uint8_t character = reg_a(run.machine);
  if (print_on_screen(run.machine, character) && !run.put(character)) return run.stop(Ending::OUTPUT_FAILED);
  return run.served();
}

Outcome write_video_register(Run& run) {
  std::uint16_t bc = reg(run.machine, regBC);
  write_video_register(run.machine, low(bc) & 0x07u, high(bc));
  return run.served();
}

Outcome set_screen_enabled(Run& run, bool on) {
  std::uint8_t r1 = run.machine.memory[RG0SAV + 1];
  write_video_register(run.machine, 1, static_cast<std::uint8_t>(on ? r1 | R1_SCREEN_ON : r1 & ~R1_SCREEN_ON));
  return run.served();
}
Outcome disable_screen(Run& run) { return set_screen_enabled(run, false); }
Outcome enable_screen(Run& run) { return set_screen_enabled(run, true); }

Outcome read_video_memory(Run& run) {
  Machine& machine = run.machine;
  video_set_read_address(machine.video, reg(machine, regHL));
  set_a(machine, video_read_data(machine.video));
  return run.served();
}

Outcome write_video_memory(Run& run) {
  Machine& machine = run.machine;
  video_set_write_address(machine.video, reg(machine, regHL));
  video_write_data(machine.video, reg_a(machine));
  return run.served();
}

Outcome set_read_address(Run& run) {
  video_set_read_address(run.machine.video, reg(run.machine, regHL));
  return run.served();
}

Outcome set_write_address(Run& run) {
  video_set_write_address(run.machine.video, reg(run.machine, regHL));
  return run.served();
}

Outcome fill_video_memory(Run& run) {
  Machine& machine = run.machine;
  video_set_write_address(machine.video, reg(machine, regHL));
  std::uint8_t value = reg_a(machine);
  for (unsigned count = reg(machine, regBC); count != 0; --count) video_write_data(machine.video, value);
  return run.served();
}

Outcome copy_from_video_memory(Run& run) {
  Machine& machine = run.machine;
  video_set_read_address(machine.video, reg(machine, regHL));
  std::uint16_t to = reg(machine, regDE);
  for (unsigned count = reg(machine, regBC); count != 0; --count, ++to) {
    store(machine, to, video_read_data(machine.video));
  }
  return run.served();
}

Outcome copy_to_video_memory(Run& run) {
  Machine& machine = run.machine;
  video_set_write_address(machine.video, reg(machine, regDE));
  std::uint16_t from = reg(machine, regHL);
  for (unsigned count = reg(machine, regBC); count != 0; --count, ++from) {
    video_write_data(machine.video, machine.memory[from]);
  }
  return run.served();
}

Outcome read_video_status(Run& run) {
  set_a(run.machine, video_read_status(run.machine.video));
  return run.served();
}

Outcome set_mode(Run& run, ScreenNumber mode) {
  set_screen_mode(run.machine, mode);
  return run.served();
}
Outcome init_text(Run& run) { return set_mode(run, SCREEN_0); }
Outcome init_32(Run& run) { return set_mode(run, SCREEN_1); }
Outcome init_graphic(Run& run) { return set_mode(run, SCREEN_2); }
Outcome init_multicolour(Run& run) { return set_mode(run, SCREEN_3); }

constexpr std::uint16_t CHGMOD = 0x005F;

Outcome change_mode(Run& run) {
  std::uint8_t mode = reg_a(run.machine);
  if (mode > SCREEN_3) return run.stop(Ending::UNSERVED_BIOS, CHGMOD, 0, "CHGMOD");  // the modes of MSX2 and later
  return set_mode(run, static_cast<ScreenNumber>(mode));
}

Outcome change_colours(Run& run) {
  apply_colours(run.machine);
  return run.served();
}

Outcome clear_sprites(Run& run) {
  clear_sprite_table(run.machine);
  return run.served();
}

Outcome clear_screen(Run& run) {
  if (flag(run.machine, FLAG_ZERO)) {
    clear_screen(run.machine);
    enable_interrupts(run.machine);
  }
  return run.served();
}

Outcome move_cursor(Run& run) {
  std::uint16_t hl = reg(run.machine, regHL);
  run.machine.memory[CSRX] = high(hl);
  run.machine.memory[CSRY] = low(hl);
  return run.served();
}

// ---- Keys ----

Outcome get_key(Run& run) {
  constexpr std::uint16_t CHGET = 0x009F;
  int key = run.take_key();
  if (key < 0) return run.no_key(key, CHGET, 0, "CHGET");
  set_a(run.machine, static_cast<std::uint8_t>(key));
  return run.served();
}

// CHSNS: A and the flags as the BIOS leaves them.
Outcome key_waiting(Run& run) {
  constexpr std::uint16_t NO_KEY = 0x0044, KEY = 0xFFB3;
  int key = run.peek_key();
  if (key == KEY_STOPPED) return run.stop(Ending::STOPPED, 0x009C);
  set_reg(run.machine, regAF, key < 0 ? NO_KEY : KEY);
  return run.served();
}

Outcome ctrl_stop_not_pressed(Run& run) {
  set_flags(run.machine, FLAG_CARRY, false);
  return run.served();
}

Outcome no_direction(Run& run) {
  set_a(run.machine, 0);
  return run.served();
}

Outcome do_nothing(Run& run) { return run.served(); }

// ---- The sound chip ----

Outcome init_sound(Run& run) {
  SoundChip& sound = run.machine.sound;
  for (std::uint8_t& value : sound.registers) value = 0;
  sound.registers[7] = 0xB8;  // every tone and noise channel off, the joystick port for reading
  return run.served();
}

Outcome write_sound_register(Run& run) {
  std::uint8_t which = reg_a(run.machine);
  if (which < sizeof run.machine.sound.registers) run.machine.sound.registers[which] = low(reg(run.machine, regDE));
  return run.served();
}

Outcome read_sound_register(Run& run) {
  std::uint8_t which = reg_a(run.machine);
  run.machine.sound.selected = which & 0x0F;
  set_a(run.machine, read_port(run.machine, 0xA2));
  return run.served();
}

// ---- Slots ----

Outcome read_slot_register(Run& run) {
  set_a(run.machine, slot_register(run.machine));
  return run.served();
}

// ENASLT is served where it selects for a page the slot the page has already.
Outcome enable_slot(Run& run) {
  Machine& machine = run.machine;
  std::uint8_t slot = reg_a(machine);
  unsigned page = reg(machine, regHL) >> 14;
  if ((slot & 0x80) != 0 || (slot & 3) != machine.slot_of_page[page]) {
    return run.stop_for_slot(
        Ending::UNSERVED_SLOT, ENASLT, slot, static_cast<std::uint16_t>(page * PAGE_SIZE), "ENASLT");
  }
  return run.served();
}

// A call into a slot: a served entry of the main ROM, or an address whose page has the slot
// already. The caller's return address is on the stack, as the routine called finds it.
Outcome call_into_slot(Run& run, std::uint8_t slot, std::uint16_t address, std::uint16_t entry, const char* through) {
  Machine& machine = run.machine;
  unsigned page = address / PAGE_SIZE;
  if ((slot & 0x80) == 0 && (slot & 3) == BIOS_SLOT && page == 0) return serve_bios(run, address);
  if ((slot & 0x80) != 0 || (slot & 3) != machine.slot_of_page[page]) {
    return run.stop_for_slot(Ending::UNSERVED_SLOT, entry, slot, static_cast<std::uint16_t>(page * PAGE_SIZE), through);
  }
  set_reg(machine, regPC, address);
  return Outcome::SERVED;
}

Outcome call_slot(Run& run) {
  return call_into_slot(run, high(reg(run.machine, regIY)), reg(run.machine, regIX), CALSLT, "CALSLT");
}

// RST 30H: the slot and the address follow the instruction; the return skips them.
Outcome call_far(Run& run) {
  Machine& machine = run.machine;
  std::uint16_t inline_bytes = pop(machine);
  push(machine, static_cast<std::uint16_t>(inline_bytes + 3));
  return call_into_slot(run, machine.memory[inline_bytes],
      word_at(machine, static_cast<std::uint16_t>(inline_bytes + 1)), CALLF, "CALLF");
}

// ---- The table ----

enum Interrupts : bool { INTERRUPTS_KEPT, INTERRUPTS_ON };

struct BiosEntry {
  std::uint16_t address;
  const char* name;
  Outcome (*serve)(Run& run);  // nullptr: named, not served
  Interrupts interrupts;       // the Z80's interrupts once it has served
};

constexpr BiosEntry BIOS_ENTRIES[] = {
#define SERVED(address, name, routine, interrupts, text) {address, #name, routine, interrupts},
#define NAMED(address, name) {address, #name, nullptr, INTERRUPTS_KEPT},
#include "bios_entries.def"
#undef SERVED
#undef NAMED
};

const BiosEntry* bios_entry(std::uint16_t address) {
  for (const BiosEntry& entry : BIOS_ENTRIES) {
    if (entry.address == address) return &entry;
  }
  return nullptr;
}

// ---- The interrupt routine ----

// The points the routine goes on from after each hook: in the BIOS's page on MSX, in the
// system above the program area on CP/M.
constexpr std::uint16_t MSX_AFTER_KEYI = 0x3FFC, MSX_AFTER_TIMI = 0x3FFD;
constexpr std::uint16_t CPM_AFTER_KEYI = 0xFFFC, CPM_AFTER_TIMI = 0xFFFD;

std::uint16_t after_keyi(MachineKind kind) { return kind == MachineKind::CPM ? CPM_AFTER_KEYI : MSX_AFTER_KEYI; }
std::uint16_t after_timi(MachineKind kind) { return kind == MachineKind::CPM ? CPM_AFTER_TIMI : MSX_AFTER_TIMI; }

// The registers the routine keeps on the stack, as the BIOS pushes them: the main set, then,
// after EXX and EX AF,AF', the other, then IY and IX. The hooks find the other set in BC, DE, HL
// and AF.
constexpr Z80_REG_T MAIN_SET[] = {regHL, regDE, regBC, regAF};
constexpr Z80_REG_T OTHER_SET[] = {regHL_, regDE_, regBC_, regAF_};
constexpr Z80_REG_T INDEX_REGISTERS[] = {regIY, regIX};

void exchange_sets(Machine& machine) {
  for (std::size_t i = 0; i < std::size(MAIN_SET); ++i) {
    std::uint16_t main = reg(machine, MAIN_SET[i]);
    set_reg(machine, MAIN_SET[i], reg(machine, OTHER_SET[i]));
    set_reg(machine, OTHER_SET[i], main);
  }
}

void keep_registers(Machine& machine) {
  for (Z80_REG_T which : MAIN_SET) push(machine, reg(machine, which));
  exchange_sets(machine);
  for (Z80_REG_T which : MAIN_SET) push(machine, reg(machine, which));
  for (Z80_REG_T which : INDEX_REGISTERS) push(machine, reg(machine, which));
}

void restore_registers(Machine& machine) {
  for (auto which = std::rbegin(INDEX_REGISTERS); which != std::rend(INDEX_REGISTERS); ++which) {
    set_reg(machine, *which, pop(machine));
  }
  for (auto which = std::rbegin(MAIN_SET); which != std::rend(MAIN_SET); ++which)
    set_reg(machine, *which, pop(machine));
  exchange_sets(machine);
  for (auto which = std::rbegin(MAIN_SET); which != std::rend(MAIN_SET); ++which)
    set_reg(machine, *which, pop(machine));
}

bool hook_set(const Machine& machine, std::uint16_t hook) { return machine.memory[hook] != Z80_RET; }

// Calls the hook, to return to the point given.
Outcome call_hook(Run& run, std::uint16_t hook, std::uint16_t return_point) {
  push(run.machine, return_point);
  set_reg(run.machine, regPC, hook);
  return Outcome::SERVED;
}

void count_frame(Machine& machine) {
  set_system_word(machine, JIFFY, static_cast<std::uint16_t>(word_at(machine, JIFFY) + 1));
}

// The status read into STATFL; whether it tells of a frame.
bool read_status(Machine& machine) {
  machine.memory[STATFL] = video_read_status(machine.video);
  return (machine.memory[STATFL] & STATUS_FRAME) != 0;
}

// The end of the routine: the registers back, interrupts on, the return to what was interrupted.
Outcome finish_interrupt(Run& run) {
  restore_registers(run.machine);
  enable_interrupts(run.machine);
  return run.served();
}

// After H.KEYI: the status read; for a frame, H.TIMI with the status in A, then the frame
// counted.
Outcome go_on_after_keyi(Run& run) {
  Machine& machine = run.machine;
  if (!read_status(machine)) return finish_interrupt(run);
  if (!hook_set(machine, H_TIMI)) {
    count_frame(machine);
    return finish_interrupt(run);
  }
  set_a(machine, machine.memory[STATFL]);
  return call_hook(run, H_TIMI, after_timi(machine.kind));
}

Outcome go_on_after_timi(Run& run) {
  count_frame(run.machine);
  return finish_interrupt(run);
}

}  // namespace

Outcome serve_bios(Run& run, std::uint16_t address) {
  const BiosEntry* entry = bios_entry(address);
  if (entry == nullptr) return run.stop(Ending::UNSERVED_BIOS, address, 0, "");
  if (entry->serve == nullptr) return run.stop(Ending::UNSERVED_BIOS, address, 0, entry->name);
  Outcome outcome = entry->serve(run);
  if (outcome == Outcome::SERVED && entry->interrupts == INTERRUPTS_ON) enable_interrupts(run.machine);
  return outcome;
}

const char* bios_entry_name(std::uint16_t address) {
  const BiosEntry* entry = bios_entry(address);
  return entry != nullptr ? entry->name : nullptr;
}

Outcome serve_interrupt(Run& run) {
  Machine& machine = run.machine;
  if (!hook_set(machine, H_KEYI) && !hook_set(machine, H_TIMI)) {
    // No hook to call: nothing touches a register, and none needs keeping.
    if (read_status(machine)) count_frame(machine);
    enable_interrupts(machine);
    return run.served();
  }
  keep_registers(machine);
  if (hook_set(machine, H_KEYI)) return call_hook(run, H_KEYI, after_keyi(machine.kind));
  return go_on_after_keyi(run);
}

bool is_interrupt_return_point(MachineKind kind, std::uint16_t address) {
  return address == after_keyi(kind) || address == after_timi(kind);
}

Outcome resume_interrupt(Run& run, std::uint16_t address) {
  return address == after_keyi(run.machine.kind) ? go_on_after_keyi(run) : go_on_after_timi(run);
}

}  // namespace toolset::msxrun
