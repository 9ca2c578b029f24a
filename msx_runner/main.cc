// Entry of msxrun. Its product is standard output itself: a pipe that nobody reads any more ends
// it, as it ends cat.
#include "msxrun.h"
#include "program_entry.h"

int main(int argc, char* argv[]) {
  static toolset::msxrun::MsxrunRun run;  // the state of the one run, too large for the stack
  return toolset::run_program(run, argc, argv, toolset::msxrun::run_msxrun, toolset::BrokenPipe::ENDS_THE_PROCESS);
}
