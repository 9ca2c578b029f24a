// sorn: the entry.
#include "sorn.h"
#include "system_io.h"

int main(int argc, char* argv[]) {
  system_prepare_process();
  return finish_sorn(run_sorn(argc, argv));
}
