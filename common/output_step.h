// The output step of quilmore and fennawick, from the creation of the output file to the
// report of its name. The step is the same for both; each tool passes its own messages and
// writes its own bytes and report lines between the calls.
#pragma once

#include "console.h"
#include "console_output.h"
#include "language.h"
#include "system_io.h"

namespace toolset {

// A message that a tool gives for a failure of its output, with the stream it goes to. Its
// %s is the output name.
struct StepMessage {
  ConsoleStream stream;
  const MessagePair& text;
};

// The output file from its creation to the report of its name.
struct OutputStep {
  OutputFile file;
  const char* name;
};

// Creates the output (output_file_create). A failure is reported on standard error with the
// tool's cannot-open message, or the message of a folder that is read only, naming the file:
// -1. Once the file is open, no console text may land in it: when it is standard error's own
// file or pipe, standard error gets no text from then on; when it is standard output's, what
// the tool reports on standard output goes to standard error (or nowhere, standard error being
// the file too). Then the work banner is written: 0.
int start_output(OutputStep* step, const char* name, const char* input_name, const MessagePair& cannot_open,
    const ToolIdentity& tool);

// Writes length bytes into the output: 0. When not all of them reach it (always for a
// negative length), the output is abandoned (output_file_abandon) and the failure reported:
// -1, and the step is over.
int write_output_bytes(OutputStep* step, const void* bytes, long length, const StepMessage& failure);

// Completes the written output (output_file_finish); a failure the system reports only then
// means the data did not reach the file, and is reported as a failed write: -1. Otherwise the
// file is made readable and writable (a failure is reported on standard output and changes
// nothing else; a device is left alone) and its name is reported on standard output: 0.
int complete_output(OutputStep* step, const StepMessage& failure);

}  // namespace toolset
