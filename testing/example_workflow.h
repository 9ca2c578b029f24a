// The example workflow as the README shows it: the programs by their plain names, the files
// shipped in examples/, and the assembler that makes HEX files of its sources.
#pragma once

#include <string>
#include <vector>

#include "files_and_folders.h"
#include "running_programs.h"

// Commands named as the programs under test (programs_under_test) that start them, through
// TOOLSET_RUNNER where there is one (wine): with this folder first in PATH, shell commands and
// makefiles run them by their plain names.
class ProgramsByPlainName {
 public:
  ProgramsByPlainName();
  std::string file(const std::string& name) const { return folder_.file(name); }
  // PATH for RunOptions::environment: this folder, then the folders given, then the PATH of
  // the tests.
  std::string path_setting(const std::vector<std::string>& then = {}) const;

 private:
  TemporaryFolder folder_;
};

// The bytes of a file of examples/ as shipped ("hello_cpm.hex").
std::string shipped_example(const std::string& name);

// Assembles the source in the options' folder to the Intel HEX file beside it as the example
// workflow does, with pasmo --nocase --hex (Debian package pasmo). Returns what went wrong, or
// empty.
std::string assemble(const std::string& source, const std::string& hex, const RunOptions& options);

// The same; where pasmo is missing, the shipped HEX file of that name in examples/, which a test
// keeps equal to pasmo's output, is copied in instead.
std::string assemble_or_take_shipped(const std::string& source, const std::string& hex, const RunOptions& options);

// hello_<target>.hex ("basic" or "cpm") in the options' folder, made from examples/hello.asm as
// the README's workflow makes it: sorn for the target, then assemble_or_take_shipped. Returns
// what went wrong, or empty.
std::string make_example_hex(const std::string& target, RunOptions options);
