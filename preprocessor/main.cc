// sorn: the entry.
#include "sorn.h"
#include "system_io.h"

using namespace toolset;

int main(int argc, char* argv[]) {
  static sorn::SornRun run;  // the state of the one run, too large for the stack
  platform::system_prepare_process();
  platform::system_take_arguments(argc, argv);
  return sorn::finish_sorn(sorn::run_sorn(run, argc, argv));
}
