// Entry of quilmore (DEFAULT_ROMANIZED 0: Japanese messages) and quilmorea (1: romanized).
#include "program_entry.h"
#include "quilmore.h"

int main(int argc, char* argv[]) {
  static toolset::quilmore::QuilmoreRun run;  // the state of the one run, too large for the stack
  return toolset::run_bilingual_program(run, argc, argv, toolset::quilmore::run_quilmore, DEFAULT_ROMANIZED);
}
