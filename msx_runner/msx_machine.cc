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

Z80EX_BYTE read_memory(Z80EX_CONTEXT* /*cpu*/, Z80EX_WORD address, int /*m1_state*/, void* machine) {
  return static_cast<Machine*>(machine)->memory[address];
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

// The addresses that belong to the system rather than the program: below `below`, or from `from` up.
struct SystemRange {
  std::uint16_t below;
  unsigned from;
};

SystemRange system_range(MachineKind kind) {
  if (kind == MachineKind::CPM) return {PROGRAM_START, BDOS_ENTRY};
  return {BIOS_END, MEMORY_SIZE};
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
    machine.loaded[address] = true;
  }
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
  std::memset(machine.loaded + address, true, size);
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

// The opcodes that need more than a step of the Z80: the prefixes (each byte a step of its own),
// HALT and the jumps that may jump to themselves.
constexpr std::uint8_t Z80_PREFIXES[] = {0xCB, 0xDD, 0xED, 0xFD};

struct OpcodeTable {
  bool special[256];
};

constexpr OpcodeTable special_opcodes() {
  OpcodeTable table{};
  for (std::uint8_t prefix : Z80_PREFIXES) table.special[prefix] = true;
  table.special[Z80_HALT] = table.special[Z80_JR] = table.special[Z80_JP] = true;
  return table;
}
constexpr OpcodeTable SPECIAL = special_opcodes();

// The state of the run's loop besides the machine's: the T-states into the frame, the next step
// at which the console is asked whether to carry on, the instructions traced.
struct Loop {
  Run& run;
  const SystemRange range;
  const bool rests;  // a cartridge's jump to itself ends the run
  unsigned t_states;
  unsigned long long next_poll;
  unsigned long long traced;

  // Runs the instruction at PC, or a prefix byte of it, a step: its T-states and the wait state
  // that the MSX adds to every opcode fetch.
  void step() {
    t_states += static_cast<unsigned>(z80ex_step(run.machine.cpu)) + M1_WAIT;
    ++run.end.steps;
  }

  // Runs a prefixed instruction: z80ex takes a prefix byte as a step of its own; each counts, so a
  // run of prefixes ends too, and the limit holds within an instruction.
  void run_prefixed_instruction() {
    step();
    while (z80ex_last_op_type(run.machine.cpu) != 0 && run.end.steps < run.settings.step_limit) step();
  }

  // An instruction that needs more than a step: a prefixed one, a HALT, a jump that may jump to
  // itself. Nothing happens until the next frame after a HALT, or a jump to itself while frames
  // are asked for: the time in between passes at once. Without an interrupt to come, a HALT never
  // ends; without frames asked for, a jump to itself runs on, a step each time, but a
  // cartridge's, which has come to rest.
  Outcome run_special(std::uint16_t pc, std::uint8_t op) {
    Machine& machine = run.machine;
    switch (op) {
      case Z80_JR:
      case Z80_JP:
        if (!jumps_to_itself(machine, pc)) {
          step();
          return Outcome::PROGRAM;
        }
        if (rests) return run.stop(Ending::AT_REST, pc);
        step();
        return run.settings.frame_limit != 0 ? Outcome::WAIT_FOR_FRAME : Outcome::PROGRAM;
      case Z80_HALT:
        step();
        if (interrupt_can_come(machine) || run.settings.frame_limit != 0) return Outcome::WAIT_FOR_FRAME;
        return run.stop(Ending::HALTED, pc, interrupts_on(machine) ? HALT_CHIP_INTERRUPT_OFF : HALT_INTERRUPTS_OFF);
      default: run_prefixed_instruction(); return Outcome::PROGRAM;
    }
  }

  Outcome run_program(std::uint16_t pc) {
    Machine& machine = run.machine;
    if (!machine.loaded[pc]) return run.stop(Ending::UNLOADED_MEMORY, pc);
    if (traced < run.settings.trace_count) {
      run.console.trace(run.console.context, pc);
      ++traced;
    }
    Outcome outcome = Outcome::PROGRAM;
    std::uint8_t op = machine.memory[pc];
    if (SPECIAL.special[op]) {
      outcome = run_special(pc, op);
    } else {
      step();
    }
    if (machine.port_fault.happened) {
      stop_at_port(run, pc);
      return Outcome::STOPPED;
    }
    return outcome;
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

  // Whether the run goes on at the step: within the limit, and the console does not stop it.
  bool within_limits(std::uint16_t pc) {
    unsigned long long steps = run.end.steps;
    if (steps >= next_poll) {
      next_poll = steps + POLL_STEPS;
      if (!run.console.carry_on(run.console.context)) {
        run.stop(Ending::STOPPED, pc);
        return false;
      }
    }
    if (steps < run.settings.step_limit) return true;
    run.stop(Ending::STEP_LIMIT, pc, jumps_to_itself(run.machine, pc) ? JUMP_TO_ITSELF : 0);
    return false;
  }

  void go() {
    Machine& machine = run.machine;
    for (;;) {
      std::uint16_t pc = reg(machine, regPC);
      if (!within_limits(pc)) return;
      Outcome outcome;
      if (pc < range.below || pc >= range.from) {
        outcome = system(run, pc);
        if (outcome == Outcome::STOPPED) return;
        count_served_step();
      } else {
        outcome = run_program(pc);
        if (outcome == Outcome::STOPPED) return;
      }
      if (!let_time_pass(outcome)) return;
    }
  }
};

}  // namespace

void set_a(Machine& machine, std::uint8_t value) {
  set_reg(machine, regAF, static_cast<std::uint16_t>(value << 8 | (reg(machine, regAF) & 0xFF)));
}

void set_flags(Machine& machine, std::uint8_t flags, bool on) {
  std::uint16_t af = reg(machine, regAF);
  set_reg(machine, regAF, static_cast<std::uint16_t>(on ? af | flags : af & ~flags));
}

void push(Machine& machine, std::uint16_t word) {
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

Outcome Run::no_key(int key, std::uint16_t address, unsigned function, const char* routine) {
  if (key == KEY_STOPPED) return stop(Ending::STOPPED, address);
  if (settings.frame_limit != 0) {
    enable_interrupts(machine);  // the BIOS waits for a key with interrupts on
    return Outcome::WAIT_FOR_FRAME;
  }
  if (machine.kind == MachineKind::ROM) return stop(Ending::AT_REST, reg(machine, regPC));
  return stop(Ending::INPUT_ENDED, address, function, routine);
}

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
  std::memset(machine.loaded, false, sizeof machine.loaded);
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
  Loop loop{
      run, system_range(machine.kind), machine.kind == MachineKind::ROM && settings.frame_limit == 0, 0, POLL_STEPS, 0};
  loop.go();
  return run.end;
}

}  // namespace toolset::msxrun
