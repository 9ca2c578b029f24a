#include "z80_machine.h"

#include <z80ex/z80ex.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

constexpr std::size_t MEMORY_SIZE = 0x10000;

// MSX: the BIOS occupies the addresses below 4000H. BLOAD ,R calls the run address from BASIC;
// here that call comes from an address in the BIOS area that is no BIOS entry, so the program's
// return to it is told apart from every call the program makes.
constexpr std::uint16_t MSX_BIOS_END = 0x4000;
constexpr std::uint16_t MSX_CHPUT = 0x00A2;
constexpr std::uint16_t MSX_BASIC_RETURN = 0x3FFF;
constexpr std::uint16_t MSX_STACK_TOP = 0xF380;  // the system work area begins here
constexpr std::size_t BLOAD_HEADER_SIZE = 7;
constexpr std::uint8_t BLOAD_ID = 0xFE;

// CP/M: page zero holds JP to the BIOS warm boot at 0000H and JP to the BDOS at 0005H; the word
// at 0006H, the BDOS entry, is the top of the program area. The system lies above it.
constexpr std::uint16_t CPM_WARM_BOOT = 0x0000;
constexpr std::uint16_t CPM_BDOS = 0x0005;
constexpr std::uint16_t CPM_PROGRAM_START = 0x0100;
constexpr std::uint16_t CPM_BDOS_ENTRY = 0xFE06;
constexpr std::uint16_t CPM_BIOS_WARM_BOOT = 0xFF03;
constexpr std::uint8_t Z80_JP = 0xC3;

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  char text[200];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return text;
}

struct Machine;

// What the system makes of the program reaching the address in PC.
enum class Outcome {
  PROGRAM,  // an address of the program: its instruction runs
  SERVED,   // a system routine did its work and returned to the caller
  STOPPED,  // the run is over, normally or with the error in MachineRun::error
};
using System = Outcome (*)(Machine&);

struct Machine {
  std::array<std::uint8_t, MEMORY_SIZE> memory{};  // RAM throughout, zero at the start
  std::unique_ptr<Z80EX_CONTEXT, void (*)(Z80EX_CONTEXT*)> cpu;
  MachineRun run;

  Machine();
  std::uint16_t reg(Z80_REG_T which) const { return z80ex_get_reg(cpu.get(), which); }
  void set_reg(Z80_REG_T which, std::uint16_t value) { z80ex_set_reg(cpu.get(), which, value); }
  std::uint16_t word_at(std::uint16_t address) const {
    return static_cast<std::uint16_t>(memory[address] | memory[static_cast<std::uint16_t>(address + 1)] << 8);
  }
  void put_word(std::uint16_t address, std::uint16_t word) {
    memory[address] = static_cast<std::uint8_t>(word);
    memory[static_cast<std::uint16_t>(address + 1)] = static_cast<std::uint8_t>(word >> 8);
  }
  void load(std::uint16_t address, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) memory[address + i] = static_cast<std::uint8_t>(bytes[i]);
  }
  void push(std::uint16_t word) {
    std::uint16_t sp = static_cast<std::uint16_t>(reg(regSP) - 2);
    put_word(sp, word);
    set_reg(regSP, sp);
  }
  // What a system routine ends with: RET.
  void return_to_caller() {
    std::uint16_t sp = reg(regSP);
    set_reg(regPC, word_at(sp));
    set_reg(regSP, static_cast<std::uint16_t>(sp + 2));
  }
  void run_from(
      std::uint16_t start, std::uint16_t stack_top, std::uint16_t return_address, System system, long step_limit);
  void execute_instruction(long* steps, long step_limit);
};

Z80EX_BYTE read_memory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* machine) {
  return static_cast<Machine*>(machine)->memory[address];
}
void write_memory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* machine) {
  static_cast<Machine*>(machine)->memory[address] = value;
}
// No devices: ports read FFH and take writes without effect; no interrupt ever comes.
Z80EX_BYTE read_port(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
void write_port(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE interrupt_vector(Z80EX_CONTEXT*, void*) { return 0xFF; }

Machine::Machine()
    : cpu(z80ex_create(read_memory, this, write_memory, this, read_port, nullptr, write_port, nullptr, interrupt_vector,
              nullptr),
          z80ex_destroy) {}

// z80ex takes a prefix byte as a step of its own; each counts, so a run of prefixes ends too.
void Machine::execute_instruction(long* steps, long step_limit) {
  z80ex_step(cpu.get());
  while (z80ex_last_op_type(cpu.get()) != 0 && ++*steps < step_limit) z80ex_step(cpu.get());
}

void Machine::run_from(
    std::uint16_t start, std::uint16_t stack_top, std::uint16_t return_address, System system, long step_limit) {
  set_reg(regSP, stack_top);
  push(return_address);
  set_reg(regPC, start);
  for (long steps = 0;; ++steps) {
    if (steps >= step_limit) {
      run.error = format("no end after %ld steps", step_limit);
      return;
    }
    Outcome outcome = system(*this);
    if (outcome == Outcome::STOPPED) return;
    if (outcome == Outcome::SERVED) continue;
    std::uint16_t address = reg(regPC);
    if (run.first_addresses.size() < TRACED_INSTRUCTIONS) run.first_addresses.push_back(address);
    execute_instruction(&steps, step_limit);
    // Nothing here raises an interrupt, so a HALT would wait for ever.
    if (z80ex_doing_halt(cpu.get())) {
      run.error = format("HALT at %04XH, and no interrupt comes", address);
      return;
    }
  }
}

Outcome msx_bios(Machine& machine) {
  std::uint16_t pc = machine.reg(regPC);
  if (pc >= MSX_BIOS_END) return Outcome::PROGRAM;
  if (pc == MSX_BASIC_RETURN) return Outcome::STOPPED;
  if (pc != MSX_CHPUT) {
    machine.run.error = format("call to %04XH, a BIOS address this machine does not serve", pc);
    return Outcome::STOPPED;
  }
  machine.run.printed += static_cast<char>(machine.reg(regAF) >> 8);
  machine.return_to_caller();
  return Outcome::SERVED;
}

// Function 9 prints the text at DE up to the "$" that ends it.
Outcome print_dollar_text(Machine& machine) {
  std::uint16_t address = machine.reg(regDE);
  std::string text;
  for (std::size_t i = 0; i < MEMORY_SIZE; ++i, ++address) {
    if (machine.memory[address] == '$') {
      machine.run.printed += text;
      return Outcome::SERVED;
    }
    text += static_cast<char>(machine.memory[address]);
  }
  machine.run.error = format("BDOS function 9 with no \"$\" after %04XH", machine.reg(regDE));
  return Outcome::STOPPED;
}

Outcome bdos(Machine& machine) {
  unsigned function = machine.reg(regBC) & 0xFF;
  Outcome outcome = Outcome::SERVED;
  switch (function) {
    case 0: return Outcome::STOPPED;
    case 2: machine.run.printed += static_cast<char>(machine.reg(regDE) & 0xFF); break;
    case 9: outcome = print_dollar_text(machine); break;
    default:
      machine.run.error = format("BDOS function %u, which this machine does not serve", function);
      return Outcome::STOPPED;
  }
  if (outcome == Outcome::SERVED) machine.return_to_caller();
  return outcome;
}

Outcome cpm_system(Machine& machine) {
  std::uint16_t pc = machine.reg(regPC);
  if (pc == CPM_WARM_BOOT) return Outcome::STOPPED;
  if (pc == CPM_BDOS || pc == CPM_BDOS_ENTRY) return bdos(machine);
  if (pc >= CPM_PROGRAM_START && pc < CPM_BDOS_ENTRY) return Outcome::PROGRAM;
  machine.run.error = format("jump to %04XH, outside the program area", pc);
  return Outcome::STOPPED;
}

std::uint16_t header_word(std::string_view file, std::size_t offset) {
  return static_cast<std::uint16_t>(
      static_cast<std::uint8_t>(file[offset]) | static_cast<std::uint8_t>(file[offset + 1]) << 8);
}

}  // namespace

MachineRun run_bload_file(std::string_view file, long step_limit) {
  Machine machine;
  if (file.size() < BLOAD_HEADER_SIZE) {
    machine.run.error = format("not a BLOAD file: %zu bytes, shorter than its 7-byte header", file.size());
    return machine.run;
  }
  if (static_cast<std::uint8_t>(file[0]) != BLOAD_ID) {
    machine.run.error = format("not a BLOAD file: it begins with %02XH, not FEH", static_cast<std::uint8_t>(file[0]));
    return machine.run;
  }
  // Disk BASIC reads the data to the end of the file: the third word does not limit the load.
  std::uint16_t load_address = header_word(file, 1);
  std::uint16_t run_address = header_word(file, 5);
  std::string_view data = file.substr(BLOAD_HEADER_SIZE);
  if (load_address + data.size() > MEMORY_SIZE) {
    machine.run.error = format("the %zu bytes of data from %04XH run past FFFFH", data.size(), load_address);
    return machine.run;
  }
  machine.load(load_address, data);
  machine.run_from(run_address, MSX_STACK_TOP, MSX_BASIC_RETURN, msx_bios, step_limit);
  return machine.run;
}

MachineRun run_com_file(std::string_view file, long step_limit) {
  Machine machine;
  if (file.size() > CPM_BDOS_ENTRY - CPM_PROGRAM_START) {
    machine.run.error = format("a .COM file of %zu bytes does not fit between 0100H and FE05H", file.size());
    return machine.run;
  }
  machine.memory[CPM_WARM_BOOT] = Z80_JP;
  machine.put_word(CPM_WARM_BOOT + 1, CPM_BIOS_WARM_BOOT);
  machine.memory[CPM_BDOS] = Z80_JP;
  machine.put_word(CPM_BDOS + 1, CPM_BDOS_ENTRY);
  machine.load(CPM_PROGRAM_START, file);
  machine.run_from(CPM_PROGRAM_START, CPM_BDOS_ENTRY, CPM_WARM_BOOT, cpm_system, step_limit);
  return machine.run;
}
