// The programs under test: those of this build, or of another one the environment names (the
// Windows build, started through wine), by their names and paths.
#pragma once

#include <string>
#include <vector>

// The value of the tests' environment variable, or the fallback where it is unset or empty.
std::string environment_or(const char* name, const std::string& fallback);

// The folder of the built programs (TOOLSET_BIN_DIR in the environment, else the build's).
std::string programs_folder();

// The names of the programs under test, sorted: every file of programs_folder() with the suffix
// of program names (TOOLSET_EXE_SUFFIX), without it. The Windows build has no msxrun.
std::vector<std::string> programs_under_test();

// Path of a built program. TOOLSET_BIN_DIR and TOOLSET_EXE_SUFFIX in the environment point the
// tests at another build (the Windows one); by default they run this build's programs.
std::string program_path(const std::string& name);

// Whether the programs under test are the Windows build (TOOLSET_EXE_SUFFIX is .exe), whose
// files carry attributes instead of permission bits and whose names pass through the ANSI
// code page: tests of POSIX-only behaviour skip themselves there.
bool testing_windows_build();

// The words of TOOLSET_RUNNER in the environment (such as wine), then the command's own.
std::vector<std::string> through_runner(const std::vector<std::string>& command);
