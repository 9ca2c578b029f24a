// msxrun: runs an MSX-BASIC BLOAD file, a CP/M or MSX-DOS .COM file or a cartridge image on the
// emulated machine of msx_machine.h, the program's output going to standard output byte for
// byte and its keys coming from standard input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "msx_machine.h"

namespace toolset::msxrun {

// Exit statuses.
constexpr int STATUS_ENDED = 0;    // the program ended as a program should, or came to rest (a cartridge)
constexpr int STATUS_FAILED = 1;   // the run ended otherwise: the limit, an unserved call, a fault
constexpr int STATUS_REFUSED = 2;  // a wrong command line, or a file that cannot be read or is not of its kind

// The largest file any kind takes, and one byte more, to know a larger one.
constexpr std::size_t FILE_CAPACITY = 7 + MEMORY_SIZE + 1;
constexpr std::size_t INPUT_BUFFER_SIZE = 4096;
constexpr std::size_t OUTPUT_BUFFER_SIZE = 4096;

// The keys read ahead from standard input, and the program's bytes not written yet.
struct Streams {
  std::uint8_t input[INPUT_BUFFER_SIZE];
  std::size_t input_next;
  std::size_t input_end;
  bool input_ended;
  std::uint8_t output[OUTPUT_BUFFER_SIZE];
  std::size_t output_used;
  bool output_failed;
};

// Everything one run works on. Large (the machine's memory, the file): the program's entry
// keeps one in static storage and hands it down.
struct MsxrunRun {
  Machine machine;
  std::uint8_t file[FILE_CAPACITY];
  Streams streams;
};

// What the command line asks for.
struct Request {
  MachineKind kind;
  const char* file_name;
  unsigned long long step_limit;
  unsigned long long trace_count;
  bool help;
};

// The largest step limit and trace count.
constexpr unsigned long long LARGEST_COUNT = 1'000'000'000'000ULL;

// Reads the command line into the request; writes what is wrong and returns false when it is
// wrong.
bool read_command_line(int argc, char* argv[], Request& request);

// Runs the whole program on its command line; returns the exit status.
int run_msxrun(MsxrunRun& run, int argc, char* argv[]);

}  // namespace toolset::msxrun
