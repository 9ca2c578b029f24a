#include "msx_machine.h"

#include <z80ex/z80ex.h>

#include <cstring>

#include "bdos.h"
#include "bios.h"
#include "font.h"
#include "ports.h"
#include "served_calls.h"
#include "text_screen.h"
#include "work_area.h"

namespace toolset::msxrun {
namespace {

constexpr std::size_t PAGE_SIZE = 0x4000;
constexpr std::uint8_t Z80_JP = 0xC3, Z80_JR = 0x18, Z80_HALT = 0x76;

// MSX: the BIOS occupies the addresses below 4000H. The program's caller (BASIC's BLOAD ,R,
// the BIOS's call of INIT) is an address in the BIOS area that is no entry, so that the
// program's return to it is told apart from every call it makes.
constexpr std::uint16_t BIOS_END = 0x4000;
constexpr std::uint16_t CALLER = 0x3FFF;
constexpr std::uint16_t MSX_STACK_TOP = 0xF380;  // HIMEM: the system work area begins here
constexpr std::uint16_t FONT_ADDRESS = 0x1BBF;   // where the BIOS keeps its font (CGTABL)
constexpr std::size_t BLOAD_HEADER_SIZE = 7;
constexpr std::uint8_t BLOAD_ID = 0xFE;
constexpr std::uint8_t CARTRIDGE_SLOT = 1, RAM_SLOT = 3, BIOS_SLOT = 0;
constexpr std::uint8_t VIDEO_PORT = 0x98;
constexpr std::uint16_t INTERRUPT_ROUTINE = 0x0038;
constexpr unsigned M1_WAIT = 1;

// CP/M: the system lies from the BDOS entry up.
constexpr std::uint16_t WARM_BOOT = 0x0000;
constexpr std::uint16_t BDOS = 0x0005;
constexpr std::uint16_t PROGRAM_START = 0x0100;
constexpr std::uint16_t BDOS_ENTRY = 0xFE06;
constexpr std::uint16_t BIOS_WARM_BOOT = 0xFF03;
constexpr std::uint16_t COMMAND_TAIL = 0x0080;
constexpr std::uint16_t DEFAULT_FCB = 0x005C;
// The interslot calls that MSX-DOS keeps in page zero, as the BIOS has them.
constexpr std::uint16_t MSX_DOS_SLOT_CALLS[] = {0x000C, 0x0014, 0x001C, 0x0024, 0x0030};

// ---- The Z80's view of the machine ----

// What an opcode is to the watch on fetches: ordinary, a prefix, whose instruction goes on at
// the next opcode fetched (a step of its own in z80ex), or one that needs the run's attention
// after its step: HALT and the jumps that may jump to themselves.
enum OpcodeKind : std::uint8_t { ORDINARY, PREFIX, PREFIX_CB, NEEDS_ATTENTION };
constexpr std::uint8_t Z80_NOP = 0x00;

struct OpcodeTable {
  OpcodeKind kind[256];
};

constexpr OpcodeTable opcode_table() {
  OpcodeTable table{};
  table.kind[0xDD] = table.kind[0xED] = table.kind[0xFD] = PREFIX;
  table.kind[0xCB] = PREFIX_CB;
  table.kind[Z80_HALT] = table.kind[Z80_JR] = table.kind[Z80_JP] = NEEDS_ATTENTION;
  return table;
}
constexpr OpcodeTable OPCODES = opcode_table();

// An opcode fetch of a byte that is no program's: not run (the Z80 gets a NOP, which the run
// undoes), the run's attention drawn.
std::uint8_t fetch_no_opcode(Machine& machine, std::uint16_t address) {
  FetchWatch& watch = machine.watch;
  watch.attention |= machine.contents[address] == CONTENTS_SYSTEM ? ATTENTION_SYSTEM : ATTENTION_UNLOADED;
  watch.fetched_at = address;
  watch.within_instruction = false;
  return Z80_NOP;
}

// A prefix, or an opcode that needs the run's attention after its step. After DD CB or FD CB
// the instruction's opcode comes as data: the next fetch begins the next instruction.
void watch_unusual_opcode(FetchWatch& watch, std::uint16_t address, OpcodeKind kind) {
  if (kind == NEEDS_ATTENTION) {
    watch.within_instruction = false;
    watch.attention |= ATTENTION_SPECIAL;
    watch.fetched_at = address;
  } else {
    watch.within_instruction = kind == PREFIX || !watch.within_instruction;
  }
}

// An opcode fetch, watched, so that the run need not look at PC before every step: a byte of the
// system's or of memory nothing was loaded to is not run, and the run attends to it after the
// step, as it does to an opcode that needs it.
std::uint8_t fetch_opcode(Machine& machine, std::uint16_t address) {
  if (machine.contents[address] != CONTENTS_PROGRAM) return fetch_no_opcode(machine, address);
  FetchWatch& watch = machine.watch;
  std::uint8_t op = machine.memory[address];
  OpcodeKind kind = OPCODES.kind[op];
  if (!watch.within_instruction) watch.instruction_at = address;
  if (kind == ORDINARY) {
    watch.within_instruction = false;
  } else {
    watch_unusual_opcode(watch, address, kind);
  }
  return op;
}

Z80EX_BYTE read_memory(Z80EX_CONTEXT* /*cpu*/, Z80EX_WORD address, int m1_state, void* data) {
  Machine& machine = *static_cast<Machine*>(data);
  return m1_state != 0 ? fetch_opcode(machine, address) : machine.memory[address];
}

void write_memory(Z80EX_CONTEXT* /*cpu*/, Z80EX_WORD address, Z80EX_BYTE value, void* machine) {
  store(*static_cast<Machine*>(machine), address, value);
}
Z80EX_BYTE read_port_callback(Z80EX_CONTEXT* /*cpu*/, Z80EX_WORD port, void* machine) {
  return read_port(*static_cast<Machine*>(machine), static_cast<std::uint8_t>(port));
}
void write_port_callback(Z80EX_CONTEXT* /*cpu*/, Z80EX_WORD port, Z80EX_BYTE value, void* machine) {
  write_port(*static_cast<Machine*>(machine), static_cast<std::uint8_t>(port), value);
}
// Nothing drives the data bus during an interrupt: it reads FFH, which is RST 38H in mode 0.
Z80EX_BYTE interrupt_vector(Z80EX_CONTEXT* /*cpu*/, void* /*machine*/) { return 0xFF; }

// ---- The systems ----

Outcome msx_system(Run& run, std::uint16_t pc) {
  if (pc == CALLER) return run.stop(Ending::RETURNED, pc);
  if (is_interrupt_return_point(run.machine.kind, pc)) return resume_interrupt(run, pc);
  return serve_bios(run, pc);
}

bool is_msx_dos_slot_call(std::uint16_t pc) {
  for (std::uint16_t address : MSX_DOS_SLOT_CALLS) {
    if (address == pc) return true;
  }
  return false;
}

// A jump below 0100H, but for the entries of page zero, or into the system: a BIOS entry named
// as such, since MSX-DOS programs reach the BIOS through CALSLT. 0038H, where the interrupt
// routine begins, is no entry to call.
Outcome outside_program(Run& run, std::uint16_t pc) {
  const char* entry = pc < PROGRAM_START && pc != INTERRUPT_ROUTINE ? bios_entry_name(pc) : nullptr;
  if (entry != nullptr) return run.stop(Ending::BIOS_FROM_COM, pc, 0, entry);
  return run.stop(Ending::OUTSIDE_PROGRAM, pc);
}

Outcome cpm_system(Run& run, std::uint16_t pc) {
  if (pc == WARM_BOOT) return run.stop(Ending::RETURNED, pc);
  if (pc == BDOS || pc == BDOS_ENTRY) return serve_bdos(run);
  if (is_msx_dos_slot_call(pc)) return serve_bios(run, pc);
  if (is_interrupt_return_point(MachineKind::CPM, pc)) return resume_interrupt(run, pc);
  return outside_program(run, pc);
}

Outcome system(Run& run, std::uint16_t pc) {
  return run.machine.kind == MachineKind::CPM ? cpm_system(run, pc) : msx_system(run, pc);
}

// Whether the instruction at the address jumps to itself: JR $ or JP $.
bool jumps_to_itself(const Machine& machine, std::uint16_t pc) {
  std::uint8_t op = machine.memory[pc];
  if (op == Z80_JR) return machine.memory[static_cast<std::uint16_t>(pc + 1)] == 0xFE;
  return op == Z80_JP && word_at(machine, static_cast<std::uint16_t>(pc + 1)) == pc;
}

// Whether the chip's frame interrupt can reach the Z80: both have it on.
bool interrupt_can_come(const Machine& machine) {
  return (machine.video.registers[1] & R1_INTERRUPT) != 0 && interrupts_on(machine);
}

// ---- Loading ----

void set_up_hooks(Machine& machine) {
  for (unsigned address = HOOKS_START; address < HOOKS_END; ++address) {
    machine.memory[address] = Z80_RET;
    machine.contents[address] = CONTENTS_PROGRAM;
  }
}

// The system's addresses for the kind: the BIOS's page of MSX; page zero and the system above the
// program area of CP/M.
void set_up_system_contents(Machine& machine) {
  if (machine.kind != MachineKind::CPM) {
    std::memset(machine.contents, CONTENTS_SYSTEM, BIOS_END);
    return;
  }
  std::memset(machine.contents, CONTENTS_SYSTEM, PROGRAM_START);
  std::memset(machine.contents + BDOS_ENTRY, CONTENTS_SYSTEM, MEMORY_SIZE - BDOS_ENTRY);
}

// The memory's own part of the work area: the top of the BASIC area, and no slot expanded.
void set_up_work_area(Machine& machine) {
  set_system_word(machine, HIMEM, MSX_STACK_TOP);
  for (unsigned slot = 0; slot < 4; ++slot) machine.memory[EXPTBL + slot] = 0;
}

// The MSX as the BIOS leaves it: its page with the video chip's ports and the font, the work
// area, the slots.
void set_up_msx(Machine& machine) {
  set_system_word(machine, CGTABL, FONT_ADDRESS);
  machine.memory[VDP_READ_PORT] = machine.memory[VDP_WRITE_PORT] = VIDEO_PORT;
  std::memcpy(machine.memory + FONT_ADDRESS, FONT, FONT_SIZE);
  machine.rom_page[0] = true;
  machine.slot_of_page[0] = BIOS_SLOT;
  set_up_work_area(machine);
  machine.stack_top = MSX_STACK_TOP;
  machine.return_address = CALLER;
}

std::uint16_t header_word(const std::uint8_t* file, std::size_t offset) {
  return static_cast<std::uint16_t>(file[offset] | file[offset + 1] << 8);
}

void load_bytes(Machine& machine, std::size_t address, const std::uint8_t* bytes, std::size_t size) {
  std::memcpy(machine.memory + address, bytes, size);
  std::memset(machine.contents + address, CONTENTS_PROGRAM, size);
}

FileCheck load_bload(Machine& machine, const std::uint8_t* file, std::size_t size) {
  if (size < BLOAD_HEADER_SIZE) return {FileFault::BLOAD_TOO_SHORT, size, 0};
  if (file[0] != BLOAD_ID) return {FileFault::BLOAD_NOT_FE, size, file[0]};
  std::uint16_t load_address = header_word(file, 1);
  std::size_t data = size - BLOAD_HEADER_SIZE;
  if (load_address + data > MEMORY_SIZE) return {FileFault::BLOAD_PAST_FFFF, data, load_address};
  if (load_address < BIOS_END) return {FileFault::BLOAD_IN_BIOS, data, load_address};
  set_up_msx(machine);
  set_screen_as_basic_leaves_it(machine);
  load_bytes(machine, load_address, file + BLOAD_HEADER_SIZE, data);
  machine.start = header_word(file, 5);
  machine.interrupts_on = true;
  return {FileFault::NONE, size, 0};
}

FileCheck load_com(Machine& machine, const std::uint8_t* file, std::size_t size) {
  if (size == 0) return {FileFault::COM_EMPTY, size, 0};
  if (size > BDOS_ENTRY - PROGRAM_START) return {FileFault::COM_TOO_LARGE, size, 0};
  if (file[0] == BLOAD_ID) return {FileFault::COM_LOOKS_LIKE_BLOAD, size, 0};
  if (size >= 2 && file[0] == 'A' && file[1] == 'B') return {FileFault::COM_LOOKS_LIKE_CARTRIDGE, size, 0};
  machine.memory[WARM_BOOT] = Z80_JP;
  set_system_word(machine, WARM_BOOT + 1, BIOS_WARM_BOOT);
  machine.memory[BDOS] = Z80_JP;
  set_system_word(machine, BDOS + 1, BDOS_ENTRY);
  machine.memory[COMMAND_TAIL] = 0;
  std::memset(machine.memory + DEFAULT_FCB + 1, ' ', 11);
  set_screen_as_msx_dos_leaves_it(machine);
  load_bytes(machine, PROGRAM_START, file, size);
  machine.start = PROGRAM_START;
  machine.stack_top = BDOS_ENTRY;
  machine.return_address = WARM_BOOT;
  machine.interrupts_on = false;
  return {FileFault::NONE, size, 0};
}

FileCheck load_rom(Machine& machine, const std::uint8_t* file, std::size_t size) {
  if (size != 0x2000 && size != 0x4000 && size != 0x8000) return {FileFault::ROM_WRONG_SIZE, size, 0};
  if (file[0] != 'A' || file[1] != 'B') return {FileFault::ROM_NO_AB, size, header_word(file, 0)};
  std::uint16_t init = header_word(file, 2);
  if (init == 0) return {FileFault::ROM_NO_INIT, size, 0};
  std::size_t base = size == 0x8000 || init < 0x8000 ? 0x4000 : 0x8000;
  std::size_t pages = size == 0x8000 ? 2 : 1;
  if (init < base || init >= base + size) return {FileFault::ROM_INIT_OUTSIDE, size, init};
  set_up_msx(machine);
  set_screen_as_start_up_leaves_it(machine);
  std::memset(machine.memory + base, 0xFF, pages * PAGE_SIZE);
  load_bytes(machine, base, file, size);
  for (std::size_t page = base / PAGE_SIZE; page < base / PAGE_SIZE + pages; ++page) {
    machine.rom_page[page] = true;
    machine.slot_of_page[page] = CARTRIDGE_SLOT;
  }
  machine.start = init;
  machine.interrupts_on = false;
  return {FileFault::NONE, size, 0};
}

// ---- Running ----

// Counts the frame that has ended; false when it was the last asked for.
bool end_frame(Run& run) {
  video_end_frame(run.machine.video);
  ++run.end.frames;
  if (run.end.frames != run.settings.frame_limit) return true;
  run.stop(Ending::FRAME_LIMIT, reg(run.machine, regPC));
  return false;
}

// What a port access that the machine does not serve ends the run with.
void stop_at_port(Run& run, std::uint16_t pc) {
  const PortFault& fault = run.machine.port_fault;
  if (fault.port == 0xA8 && fault.written) {
    int page = page_without_slot(run.machine, fault.value);
    run.stop_for_slot(
        Ending::SLOT_SELECTED, pc, (fault.value >> (2 * page)) & 3u, static_cast<std::uint16_t>(page * PAGE_SIZE));
    return;
  }
  const char* device = port_device(fault.port);
  run.stop(Ending::UNSERVED_PORT, pc, fault.port | (fault.written ? PORT_WRITTEN : 0), device != nullptr ? device : "");
}

// The state of the run's loop besides the machine's: the T-states into the frame, the step at
// which the loop next looks at its limits, the console and the trace, the instructions traced.
struct Loop {
  Run& run;
  const bool rests;  // a cartridge's jump to itself ends the run
  unsigned t_states;
  unsigned long long next_look;
  unsigned long long next_poll;
  unsigned long long traced;

  // Runs a step of the Z80, its opcode fetch watched: the T-states it took, with the wait state
  // that the MSX adds to every opcode fetch.
  unsigned step() {
    run.machine.watch.attention = 0;
    return static_cast<unsigned>(z80ex_step(run.machine.cpu)) + M1_WAIT;
  }

  void count(unsigned t) {
    t_states += t;
    ++run.end.steps;
  }

  // A step that fetched no opcode of the program's: the NOP the Z80 got instead undone.
  void undo_step() {
    Machine& machine = run.machine;
    set_reg(machine, regPC, machine.watch.fetched_at);
    std::uint16_t r = reg(machine, regR);
    set_reg(machine, regR, static_cast<std::uint16_t>((r & 0x80) | ((r - 1) & 0x7F)));
  }

  // After a HALT, or a jump to itself while frames are asked for, a wait for the next frame, the
  // time in between passing at once. Without an interrupt to come, a HALT never ends; without
  // frames asked for, a jump to itself runs on, a step each time, but a cartridge's, which has
  // come to rest.
  Outcome after_special(std::uint16_t at) {
    Machine& machine = run.machine;
    if (z80ex_doing_halt(machine.cpu)) {
      if (interrupt_can_come(machine) || run.settings.frame_limit != 0) return Outcome::WAIT_FOR_FRAME;
      return run.stop(Ending::HALTED, at, interrupts_on(machine) ? HALT_CHIP_INTERRUPT_OFF : HALT_INTERRUPTS_OFF);
    }
    if (reg(machine, regPC) != at) return Outcome::PROGRAM;  // a jump elsewhere
    if (rests) return run.stop(Ending::AT_REST, at);
    return run.settings.frame_limit != 0 ? Outcome::WAIT_FOR_FRAME : Outcome::PROGRAM;
  }

  // What the callbacks found in the step that took t T-states.
  Outcome attend(unsigned t) {
    Machine& machine = run.machine;
    std::uint8_t attention = machine.watch.attention;
    std::uint16_t at = machine.watch.fetched_at;
    if ((attention & (ATTENTION_SYSTEM | ATTENTION_UNLOADED)) != 0) {
      undo_step();
      if ((attention & ATTENTION_UNLOADED) != 0) return run.stop(Ending::UNLOADED_MEMORY, at);
      Outcome outcome = system(run, at);
      if (outcome != Outcome::STOPPED) count_served_step();
      return outcome;
    }
    count(t);
    Outcome outcome = (attention & ATTENTION_SPECIAL) != 0 ? after_special(at) : Outcome::PROGRAM;
    if ((machine.watch.attention & ATTENTION_PORT) == 0 || outcome == Outcome::STOPPED) return outcome;
    stop_at_port(run, machine.watch.instruction_at);
    return Outcome::STOPPED;
  }

  // The end of a frame, when its time has passed, and the interrupt, when the chip raises it and
  // the Z80 takes it; false when the run is over.
  bool let_time_pass(Outcome outcome) {
    Machine& machine = run.machine;
    if (outcome == Outcome::WAIT_FOR_FRAME) t_states = run.settings.frame_length;
    if (t_states >= run.settings.frame_length) {
      t_states -= run.settings.frame_length;
      if (!end_frame(run)) return false;
    }
    if (!video_interrupt(machine.video)) return true;
    int taken = z80ex_int(machine.cpu);
    t_states += static_cast<unsigned>(taken);
    if (taken == 0 || reg(machine, regPC) != INTERRUPT_ROUTINE) return true;
    if (serve_interrupt(run) == Outcome::STOPPED) return false;
    count_served_step();
    return true;
  }

  // A served routine counts a step, but for one that counted up to the limit itself (BDOS
  // function 9).
  void count_served_step() {
    if (run.end.steps < run.settings.step_limit) ++run.end.steps;
  }

  // The instruction at PC reported while the first are traced; a system routine and memory
  // nothing was loaded to run no instruction of the program's.
  void trace() {
    const Machine& machine = run.machine;
    std::uint16_t pc = reg(machine, regPC);
    if (machine.contents[pc] != CONTENTS_PROGRAM) return;
    run.console.trace(run.console.context, pc);
    ++traced;
  }

  // Whether the run goes on: within the limit, the console not stopping it; the next
  // instruction reported while the first are traced. Looked at before every step while tracing,
  // else at the next poll or at the limit.
  bool within_limits() {
    unsigned long long steps = run.end.steps;
    if (steps >= next_poll) {
      next_poll = steps + POLL_STEPS;
      if (!run.console.carry_on(run.console.context)) {
        run.stop(Ending::STOPPED, reg(run.machine, regPC));
        return false;
      }
    }
    if (steps >= run.settings.step_limit) {
      std::uint16_t pc = reg(run.machine, regPC);
      run.stop(Ending::STEP_LIMIT, pc, jumps_to_itself(run.machine, pc) ? JUMP_TO_ITSELF : 0);
      return false;
    }
    bool tracing = traced < run.settings.trace_count;
    if (tracing) trace();
    next_look = tracing ? steps : next_poll < run.settings.step_limit ? next_poll : run.settings.step_limit;
    return true;
  }

  // Runs ordinary instructions, a step each, until one draws the callbacks' attention, the next
  // look at the limits comes, a frame ends or the chip raises its interrupt; the counts kept in
  // locals meanwhile, which the calls of the Z80 leave alone. Returns the attention drawn, and
  // the T-states of the step that drew it.
  std::uint8_t run_ordinary_instructions(unsigned& attending_t) {
    Machine& machine = run.machine;
    const unsigned frame_length = run.settings.frame_length;
    unsigned long long steps = run.end.steps;
    unsigned t_into_frame = t_states;
    std::uint8_t attention = 0;
    do {
      unsigned t = step();
      attention = machine.watch.attention;
      if (attention != 0) {
        attending_t = t;
        break;
      }
      t_into_frame += t;
      ++steps;
    } while (steps < next_look && t_into_frame < frame_length && !video_interrupt(machine.video));
    run.end.steps = steps;
    t_states = t_into_frame;
    return attention;
  }

  void go() {
    for (;;) {
      if (run.end.steps >= next_look && !within_limits()) return;
      unsigned t = 0;
      Outcome outcome = run_ordinary_instructions(t) != 0 ? attend(t) : Outcome::PROGRAM;
      if (outcome == Outcome::STOPPED || !let_time_pass(outcome)) return;
    }
  }
};

}  // namespace

bool machine_open(Machine& machine) {
  machine.cpu = z80ex_create(read_memory, &machine, write_memory, &machine, read_port_callback, &machine,
      write_port_callback, &machine, interrupt_vector, nullptr);
  return machine.cpu != nullptr;
}

void machine_close(Machine& machine) {
  if (machine.cpu != nullptr) z80ex_destroy(machine.cpu);
  machine.cpu = nullptr;
}

FileCheck machine_load(Machine& machine, MachineKind kind, const std::uint8_t* file, std::size_t size) {
  std::memset(machine.memory, 0, sizeof machine.memory);
  std::memset(machine.contents, CONTENTS_NOTHING, sizeof machine.contents);
  for (unsigned page = 0; page < 4; ++page) {
    machine.rom_page[page] = false;
    machine.slot_of_page[page] = RAM_SLOT;
  }
  machine.kind = kind;
  machine.sound = {};
  machine.ppi_port_c = 0;
  machine.screen = {};
  machine.port_fault = {};
  video_reset(machine.video);
  set_up_hooks(machine);
  set_up_system_contents(machine);
  z80ex_reset(machine.cpu);
  switch (kind) {
    case MachineKind::BASIC: return load_bload(machine, file, size);
    case MachineKind::CPM: return load_com(machine, file, size);
    case MachineKind::ROM: break;
  }
  return load_rom(machine, file, size);
}

RunEnd machine_run(Machine& machine, const MachineConsole& console, const RunSettings& settings) {
  Run run{machine, console, settings, {Ending::RETURNED, 0, 0, "", 0, 0, 0}};
  set_reg(machine, regSP, machine.stack_top);
  push(machine, machine.return_address);
  set_reg(machine, regPC, machine.start);
  set_reg(machine, regIM, 1);
  if (machine.interrupts_on) enable_interrupts(machine);
  machine.watch = {0, 0, 0, false};
  Loop loop{run, machine.kind == MachineKind::ROM && settings.frame_limit == 0, 0, 0, POLL_STEPS, 0};
  loop.go();
  return run.end;
}

}  // namespace toolset::msxrun
