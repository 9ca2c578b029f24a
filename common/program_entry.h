// The entry that quilmore and fennawick share: the process readied, one run in the build's
// default language, and its status once the console is finished. The product is the file: a
// console pipe that nobody reads ends nothing, and a failed console write leaves the status alone.
#pragma once

#include "console.h"
#include "message.h"
#include "system_io.h"

namespace toolset {

template <class Run>
int run_bilingual_program(Run& run, int argc, char* argv[], int (*run_tool)(Run&, int, char*[]), bool romanized) {
  platform::system_prepare_process();
  platform::system_take_arguments(argc, argv);
  platform::system_ignore_broken_pipes();
  run.language = language_by_default(romanized);
  int status = run_tool(run, argc, argv);
  platform::console_finish();
  return status;
}

}  // namespace toolset
