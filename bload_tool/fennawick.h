// The run of fennawick: command line, help screen, value checks, output name, and the BLOAD
// file read, built and written.
#pragma once

#include <cstddef>

#include "bload_file.h"
#include "console_output.h"
#include "fennawick_options.h"
#include "message.h"
#include "output_step.h"

namespace toolset::fennawick {

// Both builds call themselves fennawick in their banners.
inline constexpr ToolIdentity FENNAWICK = {"fennawick", "1.0"};

// Exit statuses.
constexpr int STATUS_DONE = 0;
constexpr int STATUS_HELP_SHOWN = 1;
constexpr int STATUS_REFUSED = -1;
constexpr int STATUS_SHORT_TRANSFER = 8;  // a short read of the input or a failed write

// The largest input accepted, and the buffer that holds it (with room for the byte beyond, by
// which a file longer than it says it is shows).
constexpr long MAX_INPUT_SIZE = 31000;
constexpr std::size_t DATA_BUFFER_SIZE = 33000;
static_assert(BLOAD_HEADER_SIZE + MAX_INPUT_SIZE <= platform::OUTPUT_HELD_CAPACITY,
    "the largest BLOAD file fits an output held in memory");

// Everything one run works on, from the command line to the exit status. Large (the data
// buffer, the output's paths): the program's entry keeps one in static storage and hands it
// down.
struct FennawickRun {
  Language language;         // of every message; the build's default until the command line changes it
  FennawickOptions options;  // what the command line asks for
  unsigned char data_buffer[DATA_BUFFER_SIZE];  // the whole input, then the program as written
  OutputStep output;                            // the BLOAD file from its creation to its report
};

// The help screen in the language, ending with the version banner and a bell.
void print_usage(const Language& language);

// The command line's part of a run: file names, options (the language's letters among them),
// value checks and the output name, settled in the options. Returns 0 with the request filled,
// else the exit status, the help screen or the message written.
int request_from_command_line(
    FennawickOptions& options, Language& language, int argc, char* argv[], BloadRequest& request);

// Reads the input whole into the data buffer, builds the BLOAD file (build_bload_file), then
// creates the output and writes header and program, reporting on the console. Returns the exit
// status: STATUS_DONE, STATUS_REFUSED when the input cannot be opened, measured or is too
// large, or the output cannot be created, STATUS_SHORT_TRANSFER when the input cannot be read
// whole or the output not written completely.
int write_bload_file(FennawickRun& run, const BloadRequest& request);

// One whole run over the command line; the run's language holds the build default. Returns the
// exit status.
int run_fennawick(FennawickRun& run, int argc, char* argv[]);

}  // namespace toolset::fennawick
