// Fuzz target: msxrun's machine over any bytes as a BLOAD file, a .COM file or a cartridge
// image, with any keys. The first fuzz byte picks the kind (its value modulo 3: basic, cpm,
// rom) and, for a cartridge, whether the file is padded with zeros to 8 KiB (bit 2) or 16 KiB
// (bits 2 and 3), so that short inputs reach whole images; the second byte is the number of
// keys, taken from the end of the input; the rest is the file. Beyond the sanitizers: the file
// is refused exactly when the kind's rules say so; a run ends within its step limit (no hang);
// nothing is written outside the machine's 64 KiB (guards around the machine stay as they
// were); a cartridge's pages keep the image's bytes; and a run at its limit says so.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "msx_machine.h"

using namespace toolset::msxrun;

namespace {

constexpr unsigned long long STEP_LIMIT = 20'000;
constexpr std::size_t GUARD_SIZE = 64;
constexpr std::uint8_t GUARD_BYTE = 0xA5;

// The machine between two guards, kept out of the stack.
struct Guarded {
  std::uint8_t before[GUARD_SIZE];
  Machine machine;
  std::uint8_t after[GUARD_SIZE];
};
Guarded guarded;
std::uint8_t padded[0x8000];

struct Keys {
  const std::uint8_t* next;
  const std::uint8_t* end;
  unsigned long long printed;
};

bool put(void* context, std::uint8_t) {
  ++static_cast<Keys*>(context)->printed;
  return true;
}
int peek(void* context) {
  Keys& keys = *static_cast<Keys*>(context);
  return keys.next < keys.end ? *keys.next : -1;
}
int get(void* context) {
  Keys& keys = *static_cast<Keys*>(context);
  return keys.next < keys.end ? *keys.next++ : -1;
}
void trace(void*, std::uint16_t) {}
bool carry_on(void*) { return true; }

// The fault the kind's rules give the file, worked out plainly.
FileFault expected_fault(MachineKind kind, const std::uint8_t* file, std::size_t size) {
  auto word = [&](std::size_t at) { return static_cast<unsigned>(file[at] | file[at + 1] << 8); };
  switch (kind) {
    case MachineKind::BASIC:
      if (size < 7) return FileFault::BLOAD_TOO_SHORT;
      if (file[0] != 0xFE) return FileFault::BLOAD_NOT_FE;
      if (word(1) + (size - 7) > 0x10000) return FileFault::BLOAD_PAST_FFFF;
      if (word(1) < 0x4000) return FileFault::BLOAD_IN_BIOS;
      return FileFault::NONE;
    case MachineKind::CPM:
      if (size == 0) return FileFault::COM_EMPTY;
      if (size > 0xFE06 - 0x100) return FileFault::COM_TOO_LARGE;
      if (file[0] == 0xFE) return FileFault::COM_LOOKS_LIKE_BLOAD;
      if (size >= 2 && file[0] == 'A' && file[1] == 'B') return FileFault::COM_LOOKS_LIKE_CARTRIDGE;
      return FileFault::NONE;
    case MachineKind::ROM: break;
  }
  if (size != 0x2000 && size != 0x4000 && size != 0x8000) return FileFault::ROM_WRONG_SIZE;
  if (file[0] != 'A' || file[1] != 'B') return FileFault::ROM_NO_AB;
  unsigned init = word(2);
  if (init == 0) return FileFault::ROM_NO_INIT;
  unsigned base = size == 0x8000 || init < 0x8000 ? 0x4000 : 0x8000;
  unsigned end = base + static_cast<unsigned>(size);
  return init < base || init >= end ? FileFault::ROM_INIT_OUTSIDE : FileFault::NONE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool opened = false;
  if (!opened) {
    std::memset(guarded.before, GUARD_BYTE, GUARD_SIZE);
    std::memset(guarded.after, GUARD_BYTE, GUARD_SIZE);
    check(machine_open(guarded.machine), "the Z80 could not be made");
    opened = true;
  }
  if (size < 2) return 0;
  MachineKind kind = data[0] % 3 == 0 ? MachineKind::BASIC : data[0] % 3 == 1 ? MachineKind::CPM : MachineKind::ROM;
  std::size_t key_count = data[1] < size - 2 ? data[1] : size - 2;
  const std::uint8_t* file = data + 2;
  std::size_t file_size = size - 2 - key_count;
  Keys keys{data + size - key_count, data + size, 0};
  if (kind == MachineKind::ROM && (data[0] & 4) != 0) {
    std::size_t to = (data[0] & 8) != 0 ? 0x4000 : 0x2000;
    if (file_size <= to) {
      std::memset(padded, 0, to);
      std::memcpy(padded, file, file_size);
      file = padded;
      file_size = to;
    }
  }

  FileCheck loaded = machine_load(guarded.machine, kind, file, file_size);
  if (loaded.fault != expected_fault(kind, file, file_size)) {
    fail("the file was judged " + std::to_string(static_cast<int>(loaded.fault)) + ", the rules say " +
         std::to_string(static_cast<int>(expected_fault(kind, file, file_size))));
  }
  if (loaded.fault == FileFault::NONE) {
    MachineConsole console{&keys, put, get, peek, trace, carry_on};
    RunEnd end = machine_run(guarded.machine, console, RunSettings{STEP_LIMIT, 0, 8, FRAME_60_HZ});
    check(end.steps <= STEP_LIMIT, "the run went past its step limit");
    if (end.ending == Ending::STEP_LIMIT) check(end.steps == STEP_LIMIT, "a limit reported before the limit");
    // A step prints one character, but for BDOS function 9 (a text, each character a step but
    // the last call's) and 10 (a line of at most 255 characters and a CR).
    check(keys.printed <= 256 * end.steps + 0x10000, "more printed than the steps allow");
    if (kind == MachineKind::ROM) {
      unsigned init = static_cast<unsigned>(file[2] | file[3] << 8);
      std::size_t base = file_size == 0x8000 || init < 0x8000 ? 0x4000 : 0x8000;
      check(std::memcmp(guarded.machine.memory + base, file, file_size) == 0, "a write changed the cartridge");
    }
  }
  for (std::size_t i = 0; i < GUARD_SIZE; ++i) {
    check(guarded.before[i] == GUARD_BYTE && guarded.after[i] == GUARD_BYTE, "a write outside the machine");
  }
  return 0;
}
