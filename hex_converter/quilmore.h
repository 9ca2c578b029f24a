// The converter's run from command line to exit status: quilmore [options] readfile.
#pragma once

#include "console_output.h"
#include "intel_hex.h"
#include "message.h"
#include "output_step.h"
#include "quilmore_options.h"
#include "text_input.h"

namespace toolset::quilmore {

static_assert(MEMORY_IMAGE_SIZE <= platform::OUTPUT_HELD_CAPACITY, "the whole image fits an output held in memory");

// Both builds call themselves quilmore in their banners.
inline constexpr ToolIdentity QUILMORE = {"quilmore", "1.1"};

// Exit statuses.
constexpr int STATUS_DONE = 0;
constexpr int STATUS_HELP_SHOWN = 1;   // no input file named
constexpr int STATUS_FAILED = -1;      // command line, input, range or output creation
constexpr int STATUS_SHORT_WRITE = 8;  // the image did not reach the output file whole

// Everything one run works on, from the command line to the exit status. Large (the text
// input's buffer, the image, the output's paths): the program's entry keeps one in static
// storage and hands it down.
struct QuilmoreRun {
  Language language;              // of every message; the build's default until the command line changes it
  QuilmoreOptions options;        // what the command line asks for
  platform::TextInput hex_input;  // the HEX file while it is read
  MemoryImage memory_image;       // target memory as the HEX file fills it; 00H where it puts nothing
  OutputStep output;              // the image's file from its creation to its report
};

// The help screen, in the language, on standard output.
void print_usage(const Language& language);

// The command line's part of a run: the help screen when the last argument names no input file,
// else the option scan into the options and the language, and the message of what it refuses.
// Returns 0 when the last argument names the file to convert, else the exit status, the help
// screen or the message written.
int take_command_line(QuilmoreOptions& options, Language& language, int argc, char* argv[]);

// Reads the input file into the image (read_intel_hex) and reports a fault on standard error,
// naming the file, in the language. Returns the reading.
HexReading read_hex_input(
    const char* name, const Language& language, platform::TextInput& hex_input, MemoryImage& memory_image);

// Runs one conversion and returns the exit status. The run's language holds the build default.
int run_quilmore(QuilmoreRun& run, int argc, char* argv[]);

}  // namespace toolset::quilmore
