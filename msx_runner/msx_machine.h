// The emulated machine of msxrun: a Z80 (the core is libz80ex) with 64 KiB of memory and the
// few system routines that text programs call, in one of three set-ups:
//
// BASIC  a BLOAD file loads and starts as with BLOAD "FILE",R: the data written at the load
//        address (all the data after the 7-byte header: the middle word does not limit it), the
//        run address called. The BIOS sits below 4000H; RAM everywhere else.
// CPM    a CP/M or MSX-DOS .COM file loads at 0100H and starts there, the stack returning to
//        0000H. Page zero holds JP to the warm boot at 0000H and JP to the BDOS at 0005H, whose
//        word at 0006H is the top of the program area (FE06H); the command tail at 0080H is
//        empty and the default file control block at 005CH names no file.
// ROM    a cartridge image of 8, 16 or 32 KiB with "AB" at its start: 32 KiB at 4000H-BFFFH;
//        8 or 16 KiB at 4000H, or at 8000H when its INIT address lies in 8000H-BFFFH. Its pages
//        are ROM (writes change nothing; the part of a page that an 8 KiB image leaves reads
//        FFH); the BIOS sits below 4000H; RAM everywhere else. The BIOS calls INIT.
//
// The served BIOS entries, the BDOS functions and the work area are listed in msxrun.1.in.
// The engine decides; it prints nothing: the program's bytes, its keys and the trace pass
// through the MachineConsole the caller gives, and a run returns how it ended as a value.
#pragma once

#include <cstddef>
#include <cstdint>

struct _z80_cpu_context;

namespace toolset::msxrun {

enum class MachineKind { BASIC, CPM, ROM };

constexpr std::size_t MEMORY_SIZE = 0x10000;

// What the machine refuses in a file, before any run: each a file that is not of the kind named.
enum class FileFault {
  NONE,
  BLOAD_TOO_SHORT,   // size: shorter than the 7-byte header
  BLOAD_NOT_FE,      // value: the first byte
  BLOAD_PAST_FFFF,   // size: the data's, value: the load address
  COM_TOO_LARGE,     // size: does not fit 0100H to FE05H
  ROM_WRONG_SIZE,    // size: not 8, 16 or 32 KiB
  ROM_NO_AB,         // value: the first two bytes, low byte first
  ROM_NO_INIT,       // INIT is 0000H: a cartridge this machine cannot start
  ROM_INIT_OUTSIDE,  // value: INIT, outside the image's place in memory
};

struct FileCheck {
  FileFault fault;
  std::size_t size;
  unsigned value;
};

// How a run ended.
enum class Ending {
  RETURNED,         // ended as a program should: a return to its caller, BDOS function 0 or a jump to 0000H
  AT_REST,          // a cartridge came to rest: a jump to itself, or CHGET once the input has ended
  STEP_LIMIT,       // the limit was reached; address: where the program was
  UNSERVED_BIOS,    // address: the entry called, entry: its name or "" for no entry of the BIOS
  UNSERVED_SLOT,    // ENASLT for a slot the machine has not in that page; value: the slot, address: the page's start
  UNSERVED_BDOS,    // value: the function, entry: its name or ""
  INPUT_ENDED,      // a BASIC or CP/M program asked for a key after the input's end; entry: the routine
  HALTED,           // address: the HALT instruction's; no interrupt ever comes
  OUTSIDE_PROGRAM,  // CP/M: address: a jump outside the program area
  NO_DOLLAR,        // BDOS function 9 found no "$"; address: DE
  OUTPUT_FAILED,    // the console could not take the program's output
};

struct RunEnd {
  Ending ending;
  std::uint16_t address;
  unsigned value;
  const char* entry;
  unsigned long long steps;  // the steps taken
};

// Where the program's bytes go and its keys come from, and where the first addresses run are
// reported. Every function gets context first.
struct MachineConsole {
  void* context;
  // Takes one byte the program printed; false when it could not be written.
  bool (*put)(void* context, std::uint8_t byte);
  // The next key, or -1 once the input has ended. Waits for it.
  int (*get)(void* context);
  // The next key without taking it, or -1 once the input has ended: a key is waiting when the
  // next byte of the input has come or comes (it waits to know).
  int (*peek)(void* context);
  // Reports the address of one of the first instructions executed.
  void (*trace)(void* context, std::uint16_t address);
};

// Instructions, prefix bytes and served system calls count one step each.
constexpr unsigned long long DEFAULT_STEP_LIMIT = 10'000'000;

// The machine: its memory and its Z80. Large (64 KiB): the caller keeps it in static storage.
struct Machine {
  std::uint8_t memory[MEMORY_SIZE];
  bool rom_page[4];  // pages (16 KiB each) whose writes change nothing
  std::uint8_t slot_of_page[4];
  MachineKind kind;
  std::uint16_t start;           // where the program starts
  std::uint16_t stack_top;       // the stack pointer before the return address is pushed
  std::uint16_t return_address;  // the return address the program finds on the stack
  _z80_cpu_context* cpu;
};

// Makes the Z80 (libz80ex allocates it); false when it could not.
bool machine_open(Machine& machine);
void machine_close(Machine& machine);

// Sets the machine up for the kind and loads the file's bytes; a fault leaves it unfit to run.
FileCheck machine_load(Machine& machine, MachineKind kind, const std::uint8_t* file, std::size_t size);

// Runs the loaded program until it ends, for at most step_limit steps, the first trace_count
// addresses reported.
RunEnd machine_run(
    Machine& machine, const MachineConsole& console, unsigned long long step_limit, unsigned long long trace_count);

// The name of the BIOS entry at the address, or nullptr.
const char* bios_entry_name(std::uint16_t address);

// The name of the BDOS function, or nullptr.
const char* bdos_function_name(unsigned function);

// The work area of the MSX machines (BASIC, ROM), as C-BIOS leaves it.
constexpr std::uint16_t LINL40 = 0xF3AE, LINL32 = 0xF3AF, LINLEN = 0xF3B0, CRTCNT = 0xF3B1, CSRY = 0xF3DC,
                        CSRX = 0xF3DD, FORCLR = 0xF3E9, BAKCLR = 0xF3EA, BDRCLR = 0xF3EB, HIMEM = 0xFC4A,
                        SCRMOD = 0xFCAF, EXPTBL = 0xFCC1;

}  // namespace toolset::msxrun
