#include "bdos.h"

#include "text_screen.h"

namespace toolset::msxrun {
namespace {

constexpr std::uint16_t BDOS = 0x0005;

// Prints the byte as the console does: on the screen, and on standard output unless the screen
// takes it as part of an escape sequence.
Outcome print(Run& run, std::uint8_t byte) {
  if (print_on_screen(run.machine, byte) && !run.put(byte)) return run.stop(Ending::OUTPUT_FAILED);
  return Outcome::SERVED;
}

Outcome printed(Run& run, std::uint8_t byte) {
  Outcome outcome = print(run, byte);
  return outcome == Outcome::STOPPED ? outcome : run.served();
}

void set_result(Machine& machine, std::uint8_t value) {
  set_a(machine, value);
  set_reg(machine, regHL, value);
}

Outcome no_key(Run& run, int key, unsigned function);

Outcome system_reset(Run& run) { return run.stop(Ending::RETURNED, BDOS); }

// Function 1: the key, echoed.
Outcome console_input(Run& run) {
  int key = run.take_key();
  if (key < 0) return no_key(run, key, 0x01);
  set_result(run.machine, static_cast<std::uint8_t>(key));
  return printed(run, static_cast<std::uint8_t>(key));
}

Outcome console_output(Run& run) { return printed(run, low(reg(run.machine, regDE))); }

// Function 6: E = FFH reads without waiting for a key (00H when none), any other E is written.
Outcome direct_console_io(Run& run) {
  std::uint8_t e = low(reg(run.machine, regDE));
  if (e != 0xFF) return printed(run, e);
  int key = run.peek_key();
  if (key == KEY_STOPPED) return run.stop(Ending::STOPPED, BDOS);
  set_result(run.machine, key >= 0 ? static_cast<std::uint8_t>(run.get_key()) : 0);
  return run.served();
}

// Function 9 prints the text at DE up to the "$" that ends it.
Outcome print_string(Run& run) {
  Machine& machine = run.machine;
  std::uint16_t start = reg(machine, regDE);
  std::uint16_t end = start;
  for (std::size_t i = 0; machine.memory[end] != '$'; ++i, ++end) {
    if (i == MEMORY_SIZE) return run.stop(Ending::NO_DOLLAR, start);
  }
  for (std::uint16_t address = start; address != end; ++address) {
    if (print(run, machine.memory[address]) == Outcome::STOPPED) return Outcome::STOPPED;
  }
  // Each character counts a step besides the call, so that a loop over a long text ends within
  // the limit as soon as one over short ones; the limit is not passed.
  std::size_t length = static_cast<std::uint16_t>(end - start);
  unsigned long long limit = run.settings.step_limit;
  run.end.steps = limit - run.end.steps > length ? run.end.steps + length : limit;
  return run.served();
}

// Function 10 reads a line into the buffer at DE: the room in its first byte, the count put
// into the second, the characters after it. The line ends at CR or LF (a LF after a CR is part
// of that end); characters beyond the room are dropped. The characters are echoed, then a CR.
Outcome read_console_buffer(Run& run) {
  Machine& machine = run.machine;
  std::uint16_t buffer = reg(machine, regDE);
  std::uint8_t room = machine.memory[buffer];
  std::uint8_t count = 0;
  for (bool any = false;; any = true) {
    int key = run.get_key();
    if (key == KEY_STOPPED || (key < 0 && !any)) return no_key(run, key, 0x0A);
    if (key < 0) break;
    if (key == '\r' && run.peek_key() == '\n') run.get_key();
    if (key == '\r' || key == '\n') break;
    if (count < room) {
      store(machine, static_cast<std::uint16_t>(buffer + 2 + count), static_cast<std::uint8_t>(key));
      ++count;
      if (print(run, static_cast<std::uint8_t>(key)) == Outcome::STOPPED) return Outcome::STOPPED;
    }
  }
  store(machine, static_cast<std::uint16_t>(buffer + 1), count);
  return printed(run, '\r');
}

Outcome console_status(Run& run) {
  int key = run.peek_key();
  if (key == KEY_STOPPED) return run.stop(Ending::STOPPED, BDOS);
  set_result(run.machine, key >= 0 ? 0xFF : 0x00);
  return run.served();
}

// Version: CP/M 2.2.
Outcome version(Run& run) {
  Machine& machine = run.machine;
  set_reg(machine, regHL, 0x0022);
  set_a(machine, 0x22);
  set_reg(machine, regBC, low(reg(machine, regBC)));
  return run.served();
}

struct BdosFunction {
  unsigned function;
  const char* name;
  Outcome (*serve)(Run& run);  // nullptr: named, not served
};

constexpr BdosFunction BDOS_FUNCTIONS[] = {
#define SERVED(function, name, routine, text) {function, name, routine},
#define NAMED(function, name) {function, name, nullptr},
#include "bdos_functions.def"
#undef SERVED
#undef NAMED
};

const BdosFunction* bdos_function(unsigned function) {
  for (const BdosFunction& entry : BDOS_FUNCTIONS) {
    if (entry.function == function) return &entry;
  }
  return nullptr;
}

Outcome no_key(Run& run, int key, unsigned function) {
  return run.no_key(key, BDOS, function, bdos_function(function)->name);
}

}  // namespace

Outcome serve_bdos(Run& run) {
  unsigned function = low(reg(run.machine, regBC));
  const BdosFunction* entry = bdos_function(function);
  if (entry == nullptr) return run.stop(Ending::UNSERVED_BDOS, BDOS, function, "");
  if (entry->serve == nullptr) return run.stop(Ending::UNSERVED_BDOS, BDOS, function, entry->name);
  return entry->serve(run);
}

const char* bdos_function_name(unsigned function) {
  const BdosFunction* entry = bdos_function(function);
  return entry != nullptr ? entry->name : nullptr;
}

}  // namespace toolset::msxrun
