// msxrun: runs an MSX-BASIC BLOAD file, a CP/M or MSX-DOS .COM file or a cartridge image on the
// emulated machine of msx_machine.h, the program's output going to standard output byte for
// byte as it comes and its keys coming from standard input, and writes the text of its screen
// at the end where asked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "message.h"
#include "msx_machine.h"
#include "picture.h"
#include "run_control.h"
#include "system_io.h"
#include "text_screen.h"

namespace toolset::msxrun {

// Exit statuses. A run that a stop signal ended ends as that signal ends a program.
constexpr int STATUS_ENDED = 0;    // the program ended as a program should, came to rest (a cartridge), or the
                                   // frames asked for passed
constexpr int STATUS_FAILED = 1;   // the run ended otherwise: the limit, an unserved call, a fault; or the screen
                                   // could not be written
constexpr int STATUS_REFUSED = 2;  // a wrong command line, or a file that cannot be read or is not of its kind

// The largest file any kind takes, and one byte more, to know a larger one: no more is read.
constexpr std::size_t FILE_CAPACITY = LARGEST_FILE + 1;
constexpr std::size_t INPUT_BUFFER_SIZE = 4096;
constexpr std::size_t OUTPUT_BUFFER_SIZE = 4096;

// The longest the program's bytes wait before they go to a pipe or a file, in the host's
// milliseconds; to a terminal each goes at once.
constexpr unsigned long long OUTPUT_WAIT_MILLISECONDS = 100;

// The keys read ahead from standard input, and how the bytes read become keys.
struct Keys {
  std::uint8_t bytes[INPUT_BUFFER_SIZE];
  std::size_t next;
  std::size_t end;
  bool ended;
  bool as_they_come;           // -r: each byte a key as it came
  bool after_carriage_return;  // the last byte read was a CR, so a LF right after it belongs to its Enter
  bool from_terminal;          // a key waits only once it has been typed: a look never waits
};

// The program's bytes not written yet.
struct Output {
  std::uint8_t bytes[OUTPUT_BUFFER_SIZE];
  std::size_t used;
  bool failed;
  bool to_terminal;               // each byte goes at once
  bool held_since_known;          // whether held_since tells when the bytes held were first seen held
  unsigned long long held_since;  // the host's milliseconds (system_milliseconds)
};

struct Streams {
  Keys keys;
  Output output;
};

// The most a picture's PNG file takes: its 320 x 240 pixels of four bits uncompressed, and room
// for libpng's chunks besides.
constexpr std::size_t PRODUCT_CAPACITY = PICTURE_WIDTH * PICTURE_HEIGHT / 2 + PICTURE_HEIGHT + 4096;

static_assert(PRODUCT_CAPACITY >= SCREEN_TEXT_CAPACITY, "the screen's text fits where the picture does");

// A product of the run besides the program's bytes, as it is made to be written.
struct Product {
  std::uint8_t bytes[PRODUCT_CAPACITY];
  std::size_t length;
};

// Everything one run works on. Large (the machine's memory, the file): the program's entry
// keeps one in static storage and hands it down.
struct MsxrunRun {
  Machine machine;
  std::uint8_t file[FILE_CAPACITY];
  Streams streams;
  platform::InputMode input_mode;  // standard input's terminal mode before the run
  Picture picture;
  Product product;  // the screen's text or picture, as written into its file
  platform::OutputFile product_file;
};

// What the command line asks for.
enum class Asked {
  RUN,
  HELP,     // -h, --help
  VERSION,  // --version
  NOTHING,  // no argument at all: the usage text on standard error
};

struct Request {
  Asked asked;
  MachineKind kind;
  const char* file_name;
  const char* screen_name;   // -s: where the screen's text goes, "-" for standard output; nullptr for nowhere
  const char* picture_name;  // -p: where the screen's picture goes, as screen_name
  bool keys_as_they_come;    // -r
  RunSettings settings;
};

// The largest step limit, frame limit and trace count.
constexpr unsigned long long LARGEST_COUNT = 1'000'000'000'000ULL;

// Reads the command line into the request, options before and after the kind and the file
// alike until "--"; returns what it refuses.
Refusal read_command_line(int argc, char* argv[], Request& request);

// Runs the whole program on its command line; returns the exit status.
int run_msxrun(MsxrunRun& run, int argc, char* argv[]);

}  // namespace toolset::msxrun
