// Entry of quilmore (DEFAULT_ROMANIZED 0: Japanese messages) and quilmorea (1: romanized).
#include "console.h"
#include "quilmore.h"
#include "system_io.h"

int main(int argc, char* argv[]) {
  static toolset::quilmore::QuilmoreRun run;  // the state of the one run, too large for the stack
  system_prepare_process();
  system_take_arguments(&argc, &argv);
  system_ignore_broken_pipes();  // the file is the product: a console nobody reads ends nothing
  run.language = toolset::language_by_default(DEFAULT_ROMANIZED);
  int status = toolset::quilmore::run_quilmore(run, argc, argv);
  // Console writes are not checked: the image file is the result, the console only reports.
  console_finish();
  return status;
}
