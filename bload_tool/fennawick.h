// The run of fennawick: command line, help screen, value checks, output name, BLOAD file.
#pragma once

namespace toolset::fennawick {

// The help screen in the language in force, ending with the version banner and a bell.
void print_usage(void);

// One whole run over the command line; the language switch holds the build default.
// Returns the exit status.
int run_fennawick(int argc, char* argv[]);

}  // namespace toolset::fennawick
