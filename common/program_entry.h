// The entry that the programs share: the process readied, one run, and its status once the
// console is finished; a run that a stop signal ended ends the process as that signal does.
#pragma once

#include "console.h"
#include "message.h"
#include "run_control.h"
#include "system_io.h"

namespace toolset {

// What a write to a pipe that nobody reads any more does.
enum class BrokenPipe {
  FAILS_THE_WRITE,   // the product is a file: a console pipe that nobody reads ends nothing, and a
                     // failed console write leaves the status alone
  ENDS_THE_PROCESS,  // the product is standard output itself, as with cat
};

template <class Run>
int run_program(Run& run, int argc, char* argv[], int (*run_tool)(Run&, int, char*[]), BrokenPipe broken_pipe) {
  platform::system_prepare_process();
  platform::system_take_arguments(argc, argv);
  if (broken_pipe == BrokenPipe::FAILS_THE_WRITE) platform::system_ignore_broken_pipes();
  int status = run_tool(run, argc, argv);
  platform::console_finish();
  if (int signal_number = platform::system_stop_signal(); signal_number != 0) {
    platform::system_end_as_signalled(signal_number);
  }
  return status;
}

// The entry of quilmore and fennawick: one run in the build's default language.
template <class Run>
int run_bilingual_program(Run& run, int argc, char* argv[], int (*run_tool)(Run&, int, char*[]), bool romanized) {
  run.language = language_by_default(romanized);
  return run_program(run, argc, argv, run_tool, BrokenPipe::FAILS_THE_WRITE);
}

}  // namespace toolset
