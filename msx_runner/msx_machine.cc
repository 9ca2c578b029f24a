#include "msx_machine.h"

#include <z80ex/z80ex.h>

#include <cstring>

namespace toolset::msxrun {
namespace {

constexpr std::size_t PAGE_SIZE = 0x4000;
constexpr std::uint8_t FLAG_CARRY = 0x01, FLAG_ZERO = 0x40;
constexpr std::uint8_t Z80_JP = 0xC3, Z80_JR = 0x18;

// MSX: the BIOS occupies the addresses below 4000H. The program's caller (BASIC's BLOAD ,R,
// the BIOS's call of INIT) is an address in the BIOS area that is no entry, so that the
// program's return to it is told apart from every call it makes.
constexpr std::uint16_t BIOS_END = 0x4000;
constexpr std::uint16_t CALLER = 0x3FFF;
constexpr std::uint16_t MSX_STACK_TOP = 0xF380;  // HIMEM: the system work area begins here
constexpr std::size_t BLOAD_HEADER_SIZE = 7;
constexpr std::uint8_t BLOAD_ID = 0xFE;
constexpr std::uint8_t CARTRIDGE_SLOT = 1, RAM_SLOT = 3, BIOS_SLOT = 0;

// CP/M: the system lies from the BDOS entry up.
constexpr std::uint16_t WARM_BOOT = 0x0000;
constexpr std::uint16_t BDOS = 0x0005;
constexpr std::uint16_t PROGRAM_START = 0x0100;
constexpr std::uint16_t BDOS_ENTRY = 0xFE06;
constexpr std::uint16_t BIOS_WARM_BOOT = 0xFF03;
constexpr std::uint16_t COMMAND_TAIL = 0x0080;
constexpr std::uint16_t DEFAULT_FCB = 0x005C;

// BIOS entries by address: those of the public MSX BIOS documentation that programs call.
struct NamedAddress {
  std::uint16_t address;
  const char* name;
};
constexpr NamedAddress BIOS_ENTRIES[] = {{0x0000, "CHKRAM"}, {0x0008, "SYNCHR"}, {0x000C, "RDSLT"}, {0x0010, "CHRGTR"},
    {0x0014, "WRSLT"}, {0x0018, "OUTDO"}, {0x001C, "CALSLT"}, {0x0020, "DCOMPR"}, {0x0024, "ENASLT"},
    {0x0028, "GETYPR"}, {0x0030, "CALLF"}, {0x0038, "KEYINT"}, {0x003B, "INITIO"}, {0x003E, "INIFNK"},
    {0x0041, "DISSCR"}, {0x0044, "ENASCR"}, {0x0047, "WRTVDP"}, {0x004A, "RDVRM"}, {0x004D, "WRTVRM"},
    {0x0050, "SETRD"}, {0x0053, "SETWRT"}, {0x0056, "FILVRM"}, {0x0059, "LDIRMV"}, {0x005C, "LDIRVM"},
    {0x005F, "CHGMOD"}, {0x0062, "CHGCLR"}, {0x0066, "NMI"}, {0x0069, "CLRSPR"}, {0x006C, "INITXT"}, {0x006F, "INIT32"},
    {0x0072, "INIGRP"}, {0x0075, "INIMLT"}, {0x0090, "GICINI"}, {0x0093, "WRTPSG"}, {0x0096, "RDPSG"},
    {0x009C, "CHSNS"}, {0x009F, "CHGET"}, {0x00A2, "CHPUT"}, {0x00A5, "LPTOUT"}, {0x00A8, "LPTSTT"}, {0x00AE, "PINLIN"},
    {0x00B1, "INLIN"}, {0x00B4, "QINLIN"}, {0x00B7, "BREAKX"}, {0x00C0, "BEEP"}, {0x00C3, "CLS"}, {0x00C6, "POSIT"},
    {0x00CC, "ERAFNK"}, {0x00CF, "DSPFNK"}, {0x00D2, "TOTEXT"}, {0x00D5, "GTSTCK"}, {0x00D8, "GTTRIG"},
    {0x00DB, "GTPAD"}, {0x00DE, "GTPDL"}, {0x0138, "RSLREG"}, {0x013B, "WSLREG"}, {0x013E, "RDVDP"}, {0x0141, "SNSMAT"},
    {0x0156, "KILBUF"}, {0x0159, "CALBAS"}};

// BDOS functions of CP/M 2.2 and MSX-DOS 1 by number.
constexpr const char* BDOS_FUNCTIONS[] = {"system reset", "console input", "console output", "reader input",
    "punch output", "list output", "direct console I/O", "get I/O byte", "set I/O byte", "print string",
    "read console buffer", "console status", "version", "reset disk system", "select disk", "open file", "close file",
    "search for first", "search for next", "delete file", "read sequential", "write sequential", "make file",
    "rename file", "login vector", "current disk", "set DMA address", "allocation address", "write protect disk",
    "read-only vector", "set file attributes", "disk parameters", "user code", "read random", "write random",
    "file size", "set random record", "reset drive", "random block write", "random block read",
    "write random with zero fill", "unused", "get date", "set date", "get time", "set time", "set verify flag",
    "absolute sector read", "absolute sector write"};

std::uint16_t word_at(const Machine& machine, std::uint16_t address) {
  return static_cast<std::uint16_t>(
      machine.memory[address] | machine.memory[static_cast<std::uint16_t>(address + 1)] << 8);
}

void put_word(Machine& machine, std::uint16_t address, std::uint16_t word) {
  machine.memory[address] = static_cast<std::uint8_t>(word);
  machine.memory[static_cast<std::uint16_t>(address + 1)] = static_cast<std::uint8_t>(word >> 8);
}

std::uint16_t reg(const Machine& machine, Z80_REG_T which) { return z80ex_get_reg(machine.cpu, which); }
void set_reg(Machine& machine, Z80_REG_T which, std::uint16_t value) { z80ex_set_reg(machine.cpu, which, value); }
std::uint8_t reg_a(const Machine& machine) { return static_cast<std::uint8_t>(reg(machine, regAF) >> 8); }
void set_a(Machine& machine, std::uint8_t value) {
  set_reg(machine, regAF, static_cast<std::uint16_t>(value << 8 | (reg(machine, regAF) & 0xFF)));
}
// Sets or clears the flags.
void set_flags(Machine& machine, std::uint8_t flags, bool on) {
  std::uint16_t af = reg(machine, regAF);
  set_reg(machine, regAF, static_cast<std::uint16_t>(on ? af | flags : af & ~flags));
}

void push(Machine& machine, std::uint16_t word) {
  std::uint16_t sp = static_cast<std::uint16_t>(reg(machine, regSP) - 2);
  put_word(machine, sp, word);
  set_reg(machine, regSP, sp);
}

// What a system routine ends with: RET.
void return_to_caller(Machine& machine) {
  std::uint16_t sp = reg(machine, regSP);
  set_reg(machine, regPC, word_at(machine, sp));
  set_reg(machine, regSP, static_cast<std::uint16_t>(sp + 2));
}

Z80EX_BYTE read_memory(Z80EX_CONTEXT* /*cpu*/, Z80EX_WORD address, int /*m1_state*/, void* machine) {
  return static_cast<Machine*>(machine)->memory[address];
}
void write_memory(Z80EX_CONTEXT* /*cpu*/, Z80EX_WORD address, Z80EX_BYTE value, void* data) {
  Machine* machine = static_cast<Machine*>(data);
  if (!machine->rom_page[address / PAGE_SIZE]) machine->memory[address] = value;
}
// No devices: ports read FFH and take writes without effect; no interrupt ever comes.
Z80EX_BYTE read_port(Z80EX_CONTEXT* /*cpu*/, Z80EX_WORD /*port*/, void* /*machine*/) { return 0xFF; }
void write_port(Z80EX_CONTEXT* /*cpu*/, Z80EX_WORD /*port*/, Z80EX_BYTE /*value*/, void* /*machine*/) {}
Z80EX_BYTE interrupt_vector(Z80EX_CONTEXT* /*cpu*/, void* /*machine*/) { return 0xFF; }

// What the system makes of the program reaching the address in PC.
enum class Outcome {
  PROGRAM,  // an address of the program: its instruction runs
  SERVED,   // a system routine did its work and returned to the caller
  STOPPED,  // the run is over, as the RunEnd says
};

// One run: the machine, its console and how the run ends.
struct Run {
  Machine& machine;
  const MachineConsole& console;
  unsigned long long limit;
  RunEnd end;

  Outcome stop(Ending ending, std::uint16_t address = 0, unsigned value = 0, const char* entry = "") {
    end.ending = ending;
    end.address = address;
    end.value = value;
    end.entry = entry;
    return Outcome::STOPPED;
  }
  Outcome served() {
    return_to_caller(machine);
    return Outcome::SERVED;
  }
  bool put(std::uint8_t byte) { return console.put(console.context, byte); }
  bool key_waiting() { return console.peek(console.context) >= 0; }
};

// ---- The MSX BIOS ----

// Moves the cursor in the work area as the character moves it on the screen.
void move_cursor(Machine& machine, std::uint8_t character) {
  std::uint8_t& x = machine.memory[CSRX];
  std::uint8_t& y = machine.memory[CSRY];
  std::uint8_t width = machine.memory[LINLEN], rows = machine.memory[CRTCNT];
  if (character == 0x0D) {
    x = 1;
  } else if (character == 0x0A) {
    if (y < rows) ++y;
  } else if (character == 0x0C) {
    x = y = 1;
  } else if (character == 0x08) {
    if (x > 1) --x;
  } else if (character >= 0x20) {
    if (++x > width) {
      x = 1;
      if (y < rows) ++y;
    }
  }
}

Outcome print_character(Run& run, std::uint8_t character) {
  if (!run.put(character)) return run.stop(Ending::OUTPUT_FAILED);
  move_cursor(run.machine, character);
  return run.served();
}

// The key for CHGET; a cartridge waiting for one after the input's end has come to rest.
Outcome key_for_chget(Run& run, std::uint16_t entry) {
  int key = run.console.get(run.console.context);
  if (key < 0) {
    if (run.machine.kind == MachineKind::ROM) return run.stop(Ending::AT_REST, reg(run.machine, regPC));
    return run.stop(Ending::INPUT_ENDED, entry, 0, "CHGET");
  }
  set_a(run.machine, static_cast<std::uint8_t>(key));
  return run.served();
}

void start_screen(Machine& machine, std::uint8_t mode, std::uint16_t width_variable) {
  machine.memory[SCRMOD] = mode;
  machine.memory[LINLEN] = machine.memory[width_variable];
  machine.memory[CSRX] = machine.memory[CSRY] = 1;
}

// ENASLT is served where it selects for a page the slot the page has already.
Outcome enable_slot(Run& run) {
  Machine& machine = run.machine;
  std::uint8_t slot = reg_a(machine);
  unsigned page = static_cast<unsigned>(reg(machine, regHL) >> 14);
  if ((slot & 0x80) != 0 || (slot & 3) != machine.slot_of_page[page]) {
    return run.stop(Ending::UNSERVED_SLOT, static_cast<std::uint16_t>(page * PAGE_SIZE), slot, "ENASLT");
  }
  return run.served();
}

Outcome bios(Run& run, std::uint16_t pc) {
  Machine& machine = run.machine;
  if (pc == CALLER) return run.stop(Ending::RETURNED, pc);
  switch (pc) {
    case 0x0018:                                               // OUTDO: a character to the current device, the screen
    case 0x00A2: return print_character(run, reg_a(machine));  // CHPUT
    case 0x009F: return key_for_chget(run, pc);                // CHGET
    case 0x009C:                                               // CHSNS: Z set when no key waits
      set_flags(machine, FLAG_ZERO, !run.key_waiting());
      return run.served();
    case 0x00B7: set_flags(machine, FLAG_CARRY, false); return run.served();  // BREAKX: Ctrl+STOP is not pressed
    case 0x006C: start_screen(machine, 0, LINL40); return run.served();       // INITXT
    case 0x006F: start_screen(machine, 1, LINL32); return run.served();       // INIT32
    case 0x00C3: machine.memory[CSRX] = machine.memory[CSRY] = 1; return run.served();  // CLS
    case 0x00C6:                                                                        // POSIT
      machine.memory[CSRX] = static_cast<std::uint8_t>(reg(machine, regHL) >> 8);
      machine.memory[CSRY] = static_cast<std::uint8_t>(reg(machine, regHL));
      return run.served();
    case 0x0138: {  // RSLREG: the primary slot of each page, page 0 in the low bits
      unsigned slots = 0;
      for (unsigned page = 0; page < 4; ++page) slots |= machine.slot_of_page[page] << (2 * page);
      set_a(machine, static_cast<std::uint8_t>(slots));
      return run.served();
    }
    case 0x0024: return enable_slot(run);  // ENASLT
    case 0x0062:                           // CHGCLR: the colours change nothing in the output
    case 0x00C0:                           // BEEP: no sound
    case 0x00CC:                           // ERAFNK: no function-key line
    case 0x00CF:                           // DSPFNK
    case 0x0156:                           // KILBUF: keys come from the input in order; none is dropped
      return run.served();
    default: break;
  }
  const char* name = bios_entry_name(pc);
  return run.stop(Ending::UNSERVED_BIOS, pc, 0, name != nullptr ? name : "");
}

Outcome msx_system(Run& run, std::uint16_t pc) { return pc < BIOS_END ? bios(run, pc) : Outcome::PROGRAM; }

// ---- The CP/M BDOS ----

// Function 9 prints the text at DE up to the "$" that ends it.
Outcome print_dollar_text(Run& run) {
  std::uint16_t start = reg(run.machine, regDE);
  std::uint16_t end = start;
  for (std::size_t i = 0; run.machine.memory[end] != '$'; ++i, ++end) {
    if (i == MEMORY_SIZE) return run.stop(Ending::NO_DOLLAR, start);
  }
  for (std::uint16_t address = start; address != end; ++address) {
    if (!run.put(run.machine.memory[address])) return run.stop(Ending::OUTPUT_FAILED);
  }
  // Each character counts a step besides the call, so that a loop over a long text ends within
  // the limit as soon as one over short ones; the limit is not passed.
  std::size_t length = static_cast<std::uint16_t>(end - start);
  run.end.steps = run.limit - run.end.steps > length ? run.end.steps + length : run.limit;
  return run.served();
}

// Functions 1 and 10 once the input has ended.
Outcome bdos_input_ended(Run& run, unsigned function) {
  return run.stop(Ending::INPUT_ENDED, BDOS, function, bdos_function_name(function));
}

void set_result(Machine& machine, std::uint8_t value) {
  set_a(machine, value);
  set_reg(machine, regHL, value);
}

// Function 10 reads a line into the buffer at DE: the room in its first byte, the count put
// into the second, the characters after it. The line ends at CR or LF (a LF after a CR is part
// of that end); characters beyond the room are dropped. The characters are echoed, then a CR.
Outcome read_line(Run& run) {
  Machine& machine = run.machine;
  std::uint16_t buffer = reg(machine, regDE);
  std::uint8_t room = machine.memory[buffer];
  std::uint8_t count = 0;
  bool any = false;
  for (;;) {
    int key = run.console.get(run.console.context);
    if (key < 0) {
      if (!any) return bdos_input_ended(run, 10);
      break;
    }
    any = true;
    if (key == '\r' && run.console.peek(run.console.context) == '\n') run.console.get(run.console.context);
    if (key == '\r' || key == '\n') break;
    if (count < room) {
      machine.memory[static_cast<std::uint16_t>(buffer + 2 + count)] = static_cast<std::uint8_t>(key);
      ++count;
      if (!run.put(static_cast<std::uint8_t>(key))) return run.stop(Ending::OUTPUT_FAILED);
    }
  }
  machine.memory[static_cast<std::uint16_t>(buffer + 1)] = count;
  if (!run.put('\r')) return run.stop(Ending::OUTPUT_FAILED);
  return run.served();
}

Outcome bdos(Run& run) {
  Machine& machine = run.machine;
  unsigned function = reg(machine, regBC) & 0xFF;
  std::uint8_t e = static_cast<std::uint8_t>(reg(machine, regDE));
  switch (function) {
    case 0x00: return run.stop(Ending::RETURNED, BDOS);
    case 0x01: {  // console input, echoed
      int key = run.console.get(run.console.context);
      if (key < 0) return bdos_input_ended(run, function);
      set_result(machine, static_cast<std::uint8_t>(key));
      if (!run.put(static_cast<std::uint8_t>(key))) return run.stop(Ending::OUTPUT_FAILED);
      return run.served();
    }
    case 0x02:
      if (!run.put(e)) return run.stop(Ending::OUTPUT_FAILED);
      return run.served();
    case 0x06:  // direct console I/O: E = FFH reads without waiting for a key (00H when none), else writes E
      if (e != 0xFF) {
        if (!run.put(e)) return run.stop(Ending::OUTPUT_FAILED);
        return run.served();
      }
      if (run.key_waiting()) {
        set_result(machine, static_cast<std::uint8_t>(run.console.get(run.console.context)));
      } else {
        set_result(machine, 0);
      }
      return run.served();
    case 0x09: return print_dollar_text(run);
    case 0x0A: return read_line(run);
    case 0x0B: set_result(machine, run.key_waiting() ? 0xFF : 0x00); return run.served();
    case 0x0C:  // version: CP/M 2.2
      set_reg(machine, regHL, 0x0022);
      set_a(machine, 0x22);
      set_reg(machine, regBC, static_cast<std::uint16_t>((reg(machine, regBC) & 0x00FF)));
      return run.served();
    default: break;
  }
  const char* name = bdos_function_name(function);
  return run.stop(Ending::UNSERVED_BDOS, BDOS, function, name != nullptr ? name : "");
}

Outcome cpm_system(Run& run, std::uint16_t pc) {
  if (pc == WARM_BOOT) return run.stop(Ending::RETURNED, pc);
  if (pc == BDOS || pc == BDOS_ENTRY) return bdos(run);
  if (pc >= PROGRAM_START && pc < BDOS_ENTRY) return Outcome::PROGRAM;
  return run.stop(Ending::OUTSIDE_PROGRAM, pc);
}

// Whether the instruction at the address jumps to itself: JR $ or JP $.
bool jumps_to_itself(const Machine& machine, std::uint16_t pc) {
  if (machine.memory[pc] == Z80_JR && machine.memory[static_cast<std::uint16_t>(pc + 1)] == 0xFE) return true;
  return machine.memory[pc] == Z80_JP && word_at(machine, static_cast<std::uint16_t>(pc + 1)) == pc;
}

// ---- Loading ----

void set_up_msx(Machine& machine) {
  machine.memory[0x0006] = machine.memory[0x0007] = 0x98;  // the VDP's ports, which programs read from the BIOS
  machine.memory[LINL40] = 39;
  machine.memory[LINL32] = 29;
  machine.memory[CRTCNT] = 24;
  machine.memory[FORCLR] = 15;
  machine.memory[BAKCLR] = 4;
  machine.memory[BDRCLR] = 4;
  put_word(machine, HIMEM, MSX_STACK_TOP);
  // EXPTBL: no slot is expanded.
  for (unsigned slot = 0; slot < 4; ++slot) machine.memory[EXPTBL + slot] = 0;
  machine.slot_of_page[0] = BIOS_SLOT;
  machine.stack_top = MSX_STACK_TOP;
  machine.return_address = CALLER;
}

std::uint16_t header_word(const std::uint8_t* file, std::size_t offset) {
  return static_cast<std::uint16_t>(file[offset] | file[offset + 1] << 8);
}

FileCheck load_bload(Machine& machine, const std::uint8_t* file, std::size_t size) {
  if (size < BLOAD_HEADER_SIZE) return {FileFault::BLOAD_TOO_SHORT, size, 0};
  if (file[0] != BLOAD_ID) return {FileFault::BLOAD_NOT_FE, size, file[0]};
  std::uint16_t load_address = header_word(file, 1);
  std::size_t data = size - BLOAD_HEADER_SIZE;
  if (load_address + data > MEMORY_SIZE) return {FileFault::BLOAD_PAST_FFFF, data, load_address};
  set_up_msx(machine);
  start_screen(machine, 0, LINL40);
  std::memcpy(machine.memory + load_address, file + BLOAD_HEADER_SIZE, data);
  machine.start = header_word(file, 5);
  return {FileFault::NONE, size, 0};
}

FileCheck load_com(Machine& machine, const std::uint8_t* file, std::size_t size) {
  if (size > BDOS_ENTRY - PROGRAM_START) return {FileFault::COM_TOO_LARGE, size, 0};
  machine.memory[WARM_BOOT] = Z80_JP;
  put_word(machine, WARM_BOOT + 1, BIOS_WARM_BOOT);
  machine.memory[BDOS] = Z80_JP;
  put_word(machine, BDOS + 1, BDOS_ENTRY);
  machine.memory[COMMAND_TAIL] = 0;
  std::memset(machine.memory + DEFAULT_FCB + 1, ' ', 11);
  std::memcpy(machine.memory + PROGRAM_START, file, size);
  machine.start = PROGRAM_START;
  machine.stack_top = BDOS_ENTRY;
  machine.return_address = WARM_BOOT;
  return {FileFault::NONE, size, 0};
}

FileCheck load_rom(Machine& machine, const std::uint8_t* file, std::size_t size) {
  if (size != 0x2000 && size != 0x4000 && size != 0x8000) return {FileFault::ROM_WRONG_SIZE, size, 0};
  if (file[0] != 'A' || file[1] != 'B') return {FileFault::ROM_NO_AB, size, header_word(file, 0)};
  std::uint16_t init = header_word(file, 2);
  if (init == 0) return {FileFault::ROM_NO_INIT, size, 0};
  std::size_t base = size == 0x8000 || init < 0x8000 ? 0x4000 : 0x8000;
  std::size_t pages = size == 0x8000 ? 2 : 1;
  if (init < base || init >= base + pages * PAGE_SIZE) return {FileFault::ROM_INIT_OUTSIDE, size, init};
  set_up_msx(machine);
  start_screen(machine, 1, LINL32);
  std::memset(machine.memory + base, 0xFF, pages * PAGE_SIZE);
  std::memcpy(machine.memory + base, file, size);
  for (std::size_t page = base / PAGE_SIZE; page < base / PAGE_SIZE + pages; ++page) {
    machine.rom_page[page] = true;
    machine.slot_of_page[page] = CARTRIDGE_SLOT;
  }
  machine.start = init;
  return {FileFault::NONE, size, 0};
}

}  // namespace

const char* bios_entry_name(std::uint16_t address) {
  for (const NamedAddress& entry : BIOS_ENTRIES) {
    if (entry.address == address) return entry.name;
  }
  return nullptr;
}

const char* bdos_function_name(unsigned function) {
  if (function >= sizeof BDOS_FUNCTIONS / sizeof BDOS_FUNCTIONS[0] || function == 0x29) return nullptr;
  return BDOS_FUNCTIONS[function];
}

bool machine_open(Machine& machine) {
  machine.cpu = z80ex_create(read_memory, &machine, write_memory, &machine, read_port, nullptr, write_port, nullptr,
      interrupt_vector, nullptr);
  return machine.cpu != nullptr;
}

void machine_close(Machine& machine) {
  if (machine.cpu != nullptr) z80ex_destroy(machine.cpu);
  machine.cpu = nullptr;
}

FileCheck machine_load(Machine& machine, MachineKind kind, const std::uint8_t* file, std::size_t size) {
  std::memset(machine.memory, 0, sizeof machine.memory);
  for (unsigned page = 0; page < 4; ++page) {
    machine.rom_page[page] = false;
    machine.slot_of_page[page] = RAM_SLOT;
  }
  machine.kind = kind;
  z80ex_reset(machine.cpu);
  switch (kind) {
    case MachineKind::BASIC: return load_bload(machine, file, size);
    case MachineKind::CPM: return load_com(machine, file, size);
    case MachineKind::ROM: break;
  }
  return load_rom(machine, file, size);
}

RunEnd machine_run(
    Machine& machine, const MachineConsole& console, unsigned long long step_limit, unsigned long long trace_count) {
  Run run{machine, console, step_limit, {Ending::RETURNED, 0, 0, "", 0}};
  Outcome (*system)(Run&, std::uint16_t) = machine.kind == MachineKind::CPM ? cpm_system : msx_system;
  set_reg(machine, regSP, machine.stack_top);
  push(machine, machine.return_address);
  set_reg(machine, regPC, machine.start);
  unsigned long long& steps = run.end.steps;
  unsigned long long traced = 0;
  for (;;) {
    std::uint16_t pc = reg(machine, regPC);
    if (steps >= step_limit) {
      run.stop(Ending::STEP_LIMIT, pc);
      break;
    }
    Outcome outcome = system(run, pc);
    if (outcome == Outcome::STOPPED) break;
    if (outcome == Outcome::SERVED) {
      if (steps < step_limit) ++steps;
      continue;
    }
    if (machine.kind == MachineKind::ROM && jumps_to_itself(machine, pc)) {
      run.stop(Ending::AT_REST, pc);
      break;
    }
    if (traced < trace_count) {
      console.trace(console.context, pc);
      ++traced;
    }
    // z80ex takes a prefix byte as a step of its own; each counts, so a run of prefixes ends too,
    // and the limit holds within an instruction.
    z80ex_step(machine.cpu);
    ++steps;
    while (z80ex_last_op_type(machine.cpu) != 0 && steps < step_limit) {
      z80ex_step(machine.cpu);
      ++steps;
    }
    // Nothing here raises an interrupt, so a HALT would wait for ever.
    if (z80ex_doing_halt(machine.cpu)) {
      run.stop(Ending::HALTED, pc);
      break;
    }
  }
  return run.end;
}

}  // namespace toolset::msxrun
