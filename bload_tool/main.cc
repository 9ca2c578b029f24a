// Entry of fennawick (DEFAULT_ROMANIZED 0: Japanese messages) and fennawicka (1: romanized).
#include "fennawick.h"
#include "program_entry.h"

int main(int argc, char* argv[]) {
  static toolset::fennawick::FennawickRun run;  // the state of the one run, too large for the stack
  return toolset::run_bilingual_program(run, argc, argv, toolset::fennawick::run_fennawick, DEFAULT_ROMANIZED);
}
