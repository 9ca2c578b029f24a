// msx_run basic|cpm FILE: runs a BLOAD file on the emulated MSX-BASIC machine, or a .COM file on
// the emulated CP/M machine, and writes what the program printed to standard output, byte for
// byte. Status 0 when the program ended normally; 1, with the reason on standard error, when the
// run ended otherwise; 2 for a wrong command line or a file that cannot be read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "z80_machine.h"

int main(int argc, char** argv) {
  std::string machine = argc == 3 ? argv[1] : "";
  if (machine != "basic" && machine != "cpm") {
    std::fputs(
        "usage: msx_run basic|cpm FILE\n"
        "  runs a BLOAD file (basic) or a .COM file (cpm) on an emulated Z80 and shows what it prints\n",
        stderr);
    return 2;
  }
  std::ifstream file(argv[2], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "msx_run: cannot read %s\n", argv[2]);
    return 2;
  }
  std::string bytes(std::istreambuf_iterator<char>(file), {});
  MachineRun run = machine == "basic" ? run_bload_file(bytes) : run_com_file(bytes);
  std::fwrite(run.printed.data(), 1, run.printed.size(), stdout);
  std::fflush(stdout);
  if (run.error.empty()) return 0;
  std::fprintf(stderr, "msx_run: %s: %s\n", argv[2], run.error.c_str());
  return 1;
}
