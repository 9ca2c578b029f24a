// The output step of quilmore and fennawick, from the creation of the output file to the
// report of its name. The step is the same for both; each tool writes its own bytes and report
// lines between the calls, and its own message when a write fails.
#pragma once

#include "console_output.h"
#include "message.h"
#include "system_io.h"

namespace toolset {

// The output file from its creation to the report of its name.
struct OutputStep {
  platform::OutputFile file;
  const char* name;
  Language language;  // of the messages the step writes
};

// Creates the output (output_file_create). A failure is reported on standard error with the
// tool's cannot-open message, or the message of a folder that is read only, naming the file:
// -1. Once the file is open, no console text may land in it: when it is standard error's own
// file or pipe, standard error gets no text from then on; when it is standard output's, what
// the tool reports on standard output goes to standard error (or nowhere, standard error being
// the file too). Then the work banner is written: 0.
int start_output(OutputStep& step, const char* name, const char* input_name, const Language& language,
    const Message<const char*>& cannot_open, const ToolIdentity& tool);

// Writes length bytes into the output: 0. When not all of them reach it (always for a
// negative length), the output is abandoned (output_file_abandon), the step is over and the
// tool reports the failure: -1.
int write_output_bytes(OutputStep& step, const void* bytes, long length);

// Completes the written output (output_file_finish): a failure the system reports only then
// means the data did not reach the file, and the tool reports it as a failed write: -1.
// Otherwise the name is reported on standard output, after the message of a file that could
// not be made readable and writable: 0.
int complete_output(OutputStep& step);

}  // namespace toolset
