// sorn: the entry.
#include "sorn.h"
#include "system_io.h"

int main(int argc, char* argv[]) {
  system_prepare_process();
  system_take_arguments(&argc, &argv);
  return sorn::finish_sorn(sorn::run_sorn(argc, argv));
}
