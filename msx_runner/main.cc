// Entry of msxrun.
#include "console.h"
#include "msxrun.h"
#include "system_io.h"

using namespace toolset;

int main(int argc, char* argv[]) {
  static msxrun::MsxrunRun run;  // the state of the one run, too large for the stack
  platform::system_prepare_process();
  platform::system_take_arguments(argc, argv);
  int status = msxrun::run_msxrun(run, argc, argv);
  platform::console_finish();
  return status;
}
