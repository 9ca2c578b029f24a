// Runs of a built program whose output is a standard stream.
#pragma once

#include <string>
#include <vector>

#include "files_and_folders.h"

// A run whose standard streams lead to files or pipes as a shell would send them, and what it
// leaves there: for tests of an output that is a standard stream.
struct StreamCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* output_file;  // standard output's file in the folder; nullptr for a pipe
  const char* error_file;   // standard error's file in the folder; nullptr for a pipe
  bool append;              // both files are appended to (>>, 2>>), not emptied first
  bool error_joins_output;  // 2>&1
  std::string out, err;     // what the pipes get
  std::string file;         // the bytes of standard output's file afterwards, else of standard error's
};

// Runs the program in the folder with the case's streams and checks the pipes, the file and
// the status, 0.
void expect_stream_case(const std::string& program, const StreamCase& c, const TemporaryFolder& folder);
