// The emulated machine of msxrun: a Z80 (the core is libz80ex) with 64 KiB of memory, the video
// chip of MSX1, the ports an MSX1 has and the system routines programs call, in one of three
// set-ups:
//
// BASIC  a BLOAD file loads and starts as with BLOAD "FILE",R: the data written at the load
//        address (all the data after the 7-byte header: the middle word does not limit it), the
//        run address called, the screen as MSX-BASIC leaves SCREEN 0 after WIDTH 39, the frame
//        interrupt on. The BIOS sits below 4000H; RAM everywhere else.
// CPM    a CP/M or MSX-DOS .COM file loads at 0100H and starts there, the stack returning to
//        0000H. Page zero holds JP to the warm boot at 0000H and JP to the BDOS at 0005H, whose
//        word at 0006H is the top of the program area (FE06H); the command tail at 0080H is
//        empty and the default file control block at 005CH names no file. The BIOS is reached
//        through CALSLT (001CH) and CALLF (RST 30H), as under MSX-DOS; interrupts are off.
// ROM    a cartridge image of 8, 16 or 32 KiB with "AB" at its start: 32 KiB at 4000H-BFFFH;
//        8 or 16 KiB at 4000H, or at 8000H when its INIT address lies in 8000H-BFFFH. Its pages
//        are ROM (writes change nothing; the part of a page that an 8 KiB image leaves reads
//        FFH); the BIOS sits below 4000H; RAM everywhere else. The BIOS calls INIT with the
//        machine as at start-up.
//
// Frames come every 59 736 T-states (71 364 on the 50 Hz machine), each opcode fetch taking one
// T-state more than the Z80's own, the wait that the MSX adds to it; the chip's frame interrupt
// reaches the Z80 where both allow it, and the BIOS's interrupt routine is served as the
// machine's. The served BIOS entries and BDOS functions are the tables of bios_entries.def and
// bdos_functions.def. The engine decides; it prints nothing: the program's bytes, its keys and
// the trace pass through the MachineConsole the caller gives, and a run returns how it ended as
// a value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text_screen.h"
#include "video_chip.h"

struct _z80_cpu_context;

namespace toolset::msxrun {

enum class MachineKind { BASIC, CPM, ROM };

constexpr std::size_t MEMORY_SIZE = 0x10000;

// What the machine refuses in a file, before any run: each a file that is not of the kind named,
// or not one this machine can run.
enum class FileFault {
  NONE,
  BLOAD_TOO_SHORT,           // size: shorter than the 7-byte header
  BLOAD_NOT_FE,              // value: the first byte
  BLOAD_PAST_FFFF,           // size: the data's, value: the load address
  BLOAD_IN_BIOS,             // value: the load address, in the BIOS's page
  COM_EMPTY,                 // a .COM file of no bytes
  COM_TOO_LARGE,             // size: does not fit 0100H to FE05H
  COM_LOOKS_LIKE_BLOAD,      // begins with FEH
  COM_LOOKS_LIKE_CARTRIDGE,  // begins with "AB"
  ROM_WRONG_SIZE,            // size: not 8, 16 or 32 KiB
  ROM_NO_AB,                 // value: the first two bytes, low byte first
  ROM_NO_INIT,               // INIT is 0000H: a cartridge this machine cannot start
  ROM_INIT_OUTSIDE,          // value: INIT, outside the image's own bytes
};

// The numbers of a refusal and of a run's end in the types their messages take.
struct FileCheck {
  FileFault fault;
  unsigned long long size;
  unsigned value;
};

// How a run ended.
enum class Ending {
  RETURNED,         // ended as a program should: a return to its caller, BDOS function 0 or a jump to 0000H
  AT_REST,          // a cartridge came to rest: a jump to itself, or CHGET once the input has ended
  FRAME_LIMIT,      // the frames asked for have passed: a planned end
  STEP_LIMIT,       // the limit was reached; address: where the program was; value: JUMP_TO_ITSELF or 0
  UNSERVED_BIOS,    // address: the entry called, entry: its name or "" for no entry of the BIOS
  UNSERVED_SLOT,    // ENASLT, CALSLT or CALLF for a slot a page has not; address, entry: the entry; value: the slot
  SLOT_SELECTED,    // port A8H written with a slot a page has not; address: the instruction's; value: the slot
  UNSERVED_BDOS,    // value: the function, entry: its name or ""
  INPUT_ENDED,      // a BASIC or CP/M program asked for a key after the input's end; entry: the routine
  HALTED,           // address: the HALT instruction's; value: why no interrupt comes (HaltReason)
  OUTSIDE_PROGRAM,  // CP/M: address: a jump outside the program area
  BIOS_FROM_COM,    // CP/M: address: a BIOS entry jumped to directly, entry: its name
  NO_DOLLAR,        // BDOS function 9 found no "$"; address: DE
  UNLOADED_MEMORY,  // address: an instruction in memory that nothing was loaded to or written
  UNSERVED_PORT,    // value: the port, and PORT_WRITTEN for OUT; address: the instruction's; entry: the device or ""
  OUTPUT_FAILED,    // the console could not take the program's output
  STOPPED,          // the console asked the run to stop (a signal); address: where the program was
};

constexpr unsigned JUMP_TO_ITSELF = 1;
constexpr unsigned PORT_WRITTEN = 0x100;

enum HaltReason : unsigned {
  HALT_INTERRUPTS_OFF,      // the Z80's interrupts are off (DI)
  HALT_CHIP_INTERRUPT_OFF,  // the video chip's frame interrupt is off (register 1 bit 5)
};

struct RunEnd {
  Ending ending;
  unsigned address;
  unsigned value;
  const char* entry;
  unsigned page;              // UNSERVED_SLOT, SLOT_SELECTED: the start of the page
  unsigned long long steps;   // the steps taken
  unsigned long long frames;  // the frames that have passed
};

// Where the program's bytes go and its keys come from, and where the first addresses run are
// reported. Every function gets context first.
struct MachineConsole {
  void* context;
  // Takes one byte the program printed; false when it could not be written.
  bool (*put)(void* context, std::uint8_t byte);
  // The next key, KEY_ENDED once the input has ended, KEY_STOPPED when the run is to stop while
  // it waits. Waits for it.
  int (*get)(void* context);
  // The next key without taking it, or KEY_ENDED or KEY_STOPPED: a key is waiting when the next
  // byte of the input has come (or comes: where the input is no terminal, it waits to know).
  int (*peek)(void* context);
  // Reports the address of one of the first instructions executed.
  void (*trace)(void* context, std::uint16_t address);
  // Asked every POLL_STEPS steps: false stops the run (Ending::STOPPED).
  bool (*carry_on)(void* context);
};

constexpr int KEY_ENDED = -1, KEY_STOPPED = -2;
constexpr unsigned long long POLL_STEPS = 1 << 16;

// The frame of a 60 Hz MSX, 262 lines of 228 T-states, and of a 50 Hz one, 313 lines.
constexpr unsigned FRAME_60_HZ = 262 * 228, FRAME_50_HZ = 313 * 228;

// Instructions, prefix bytes and served system calls count one step each; so does a wait for
// the next frame (HALT, or a jump to itself, with an interrupt to come).
constexpr unsigned long long DEFAULT_STEP_LIMIT = 10'000'000;

struct RunSettings {
  unsigned long long step_limit;
  unsigned long long frame_limit;  // 0: none
  unsigned long long trace_count;  // the first instructions reported
  unsigned frame_length;           // FRAME_60_HZ or FRAME_50_HZ
};

// A port access that ends the run, as the port callbacks found it: the first of the instruction.
struct PortFault {
  bool written;
  std::uint8_t port;
  std::uint8_t value;  // the byte written
};

// What the Z80's memory and port callbacks found during a step, for the run to attend to after
// it: the bits of ATTENTION_*, and the address of the opcode fetched.
enum Attention : std::uint8_t {
  ATTENTION_SYSTEM = 1,    // an opcode fetched from the system's addresses: a call of a system routine
  ATTENTION_UNLOADED = 2,  // an opcode fetched where nothing was loaded or written
  ATTENTION_SPECIAL = 4,   // HALT, or a jump that may jump to itself
  ATTENTION_PORT = 8,      // a port the machine does not have (port_fault)
};

// The watch the memory callback keeps on opcode fetches: what it found, where, and where the
// instruction being run began (a prefix's instruction goes on at the next opcode fetched).
struct FetchWatch {
  std::uint8_t attention;
  std::uint16_t fetched_at;      // the last opcode fetched
  std::uint16_t instruction_at;  // the first byte of the instruction being run
  bool within_instruction;       // the next opcode fetched belongs to the instruction being run
};

// The sound chip's registers, kept and never sounded, and the one selected.
struct SoundChip {
  std::uint8_t registers[16];
  std::uint8_t selected;
};

// The machine: its memory, its chips and its Z80. Large (two times 64 KiB): the caller keeps it
// in static storage.
// What a byte of memory holds, for running it: the system's (a call or jump there is a call of
// the system), nothing (never loaded nor written: no program runs there), or the program's (the
// file's bytes and whatever the program wrote).
enum Contents : std::uint8_t { CONTENTS_NOTHING, CONTENTS_PROGRAM, CONTENTS_SYSTEM };

struct Machine {
  std::uint8_t memory[MEMORY_SIZE];
  Contents contents[MEMORY_SIZE];
  bool rom_page[4];  // pages (16 KiB each) whose writes change nothing
  std::uint8_t slot_of_page[4];
  MachineKind kind;
  std::uint16_t start;           // where the program starts
  std::uint16_t stack_top;       // the stack pointer before the return address is pushed
  std::uint16_t return_address;  // the return address the program finds on the stack
  bool interrupts_on;            // the Z80's interrupts at the start
  VideoChip video;
  SoundChip sound;
  std::uint8_t ppi_port_c;
  TextScreen screen;
  PortFault port_fault;
  FetchWatch watch;
  _z80_cpu_context* cpu;
};

// Makes the Z80 (libz80ex allocates it); false when it could not.
bool machine_open(Machine& machine);
void machine_close(Machine& machine);

// Sets the machine up for the kind and loads the file's bytes; a fault leaves it unfit to run.
FileCheck machine_load(Machine& machine, MachineKind kind, const std::uint8_t* file, std::size_t size);

// Runs the loaded program until it ends.
RunEnd machine_run(Machine& machine, const MachineConsole& console, const RunSettings& settings);

// The largest file any kind takes: a BLOAD file's header and 64 KiB.
constexpr std::size_t LARGEST_FILE = 7 + MEMORY_SIZE;

}  // namespace toolset::msxrun
