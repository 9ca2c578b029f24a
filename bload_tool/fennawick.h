// The run of fennawick: command line, help screen, value checks, output name, BLOAD file.
#pragma once

#include <cstddef>

// Names that fennawick builds or changes are held in a buffer of this size.
constexpr std::size_t OUTPUT_NAME_SIZE = 1000;

// The help screen in the language in force, ending with the version banner and a bell.
void print_usage(void);

// One whole run over the command line; the language switch holds the build default.
// Returns the exit status.
int run_fennawick(int argc, char* argv[]);
