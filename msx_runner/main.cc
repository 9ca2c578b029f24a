// Entry of msxrun.
#include "console.h"
#include "msxrun.h"
#include "system_io.h"

int main(int argc, char* argv[]) {
  static toolset::msxrun::MsxrunRun run;  // the state of the one run, too large for the stack
  system_prepare_process();
  system_take_arguments(&argc, &argv);
  int status = toolset::msxrun::run_msxrun(run, argc, argv);
  console_finish();
  return status;
}
