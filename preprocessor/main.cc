// sorn: the entry.
#include "sorn.h"
#include "system_io.h"

int main(int argc, char* argv[]) {
  static sorn::SornRun run;  // the state of the one run, too large for the stack
  system_prepare_process();
  system_take_arguments(&argc, &argv);
  return sorn::finish_sorn(sorn::run_sorn(run, argc, argv));
}
