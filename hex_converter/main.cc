// Entry of quilmore (DEFAULT_ROMANIZED 0: Japanese messages) and quilmorea (1: romanized).
#include "console.h"
#include "quilmore.h"
#include "system_io.h"

using namespace toolset;

int main(int argc, char* argv[]) {
  static quilmore::QuilmoreRun run;  // the state of the one run, too large for the stack
  platform::system_prepare_process();
  platform::system_take_arguments(argc, argv);
  platform::system_ignore_broken_pipes();  // the file is the product: a console nobody reads ends nothing
  run.language = language_by_default(DEFAULT_ROMANIZED);
  int status = quilmore::run_quilmore(run, argc, argv);
  // Console writes are not checked: the image file is the result, the console only reports.
  platform::console_finish();
  return status;
}
