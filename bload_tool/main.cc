// The entry of fennawick (DEFAULT_ROMANIZED 0, Japanese messages) and of fennawicka
// (DEFAULT_ROMANIZED 1, romanized messages).
#include "console.h"
#include "fennawick.h"
#include "system_io.h"

using namespace toolset;

int main(int argc, char* argv[]) {
  static fennawick::FennawickRun run;  // the state of the one run, too large for the stack
  platform::system_prepare_process();
  platform::system_take_arguments(argc, argv);
  platform::system_ignore_broken_pipes();  // the file is the product: a console nobody reads ends nothing
  run.language = language_by_default(DEFAULT_ROMANIZED);
  int status = fennawick::run_fennawick(run, argc, argv);
  // The report on the console is not the product: a failed console write leaves the status alone.
  platform::console_finish();
  return status;
}
