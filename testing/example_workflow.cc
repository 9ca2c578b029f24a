/*
 * Builds the example workflow's pieces: wrapper scripts that start each program under test by its
 * plain name, a PATH setting that puts them first, and the steps that turn examples/hello.asm into
 * hello_<target>.hex, with sorn's output sent into a file, then pasmo, or the shipped HEX file
 * where pasmo is missing.
 */
#include "example_workflow.h"

#include <sys/stat.h>

ProgramsByPlainName::ProgramsByPlainName() {
  const std::string runner = environment_or("TOOLSET_RUNNER", "");
  for (const std::string& name : programs_under_test()) {
    // Each wrapper execs the program's quoted path, after TOOLSET_RUNNER, passing every argument
    // on through "$@".
    write_file(folder_.file(name), "#!/bin/sh\nexec " + runner + " '" + program_path(name) + "' \"$@\"\n");
    // Mode 0755 lets a PATH lookup execute the script.
    chmod(folder_.file(name).c_str(), 0755);
  }
}

std::string ProgramsByPlainName::path_setting(const std::vector<std::string>& then) const {
  std::string setting = "PATH=" + folder_.path() + ":";
  for (const std::string& folder : then) setting += folder + ":";
  // Falls back to /usr/bin:/bin when the tests have no PATH.
  return setting + environment_or("PATH", "/usr/bin:/bin");
}

std::string shipped_example(const std::string& name) { return read_file(source_path("examples/" + name)); }

std::string assemble(const std::string& source, const std::string& hex, const RunOptions& options) {
  RunResult assembled = run_command({"pasmo", "--nocase", "--hex", source, hex}, options);
  return assembled.status == 0 ? "" : "pasmo failed on " + source + ": " + assembled.err;
}

std::string assemble_or_take_shipped(const std::string& source, const std::string& hex, const RunOptions& options) {
  if (command_exists("pasmo")) return assemble(source, hex, options);
  write_file(options.directory + "/" + hex, shipped_example(hex));
  return "";
}

std::string make_example_hex(const std::string& target, RunOptions options) {
  write_file(options.directory + "/hello.asm", shipped_example("hello.asm"));
  const std::string source = "hello_" + target + ".asm";
  options.output_file = options.directory + "/" + source;
  RunResult prepared = run_program("sorn", {"hello.asm", "-" + target}, options);
  if (prepared.status != 0) return "sorn -" + target + " failed: " + prepared.err;
  // Cleared before assembling, so that pasmo's output does not go into the prepared source.
  options.output_file.clear();
  return assemble_or_take_shipped(source, "hello_" + target + ".hex", options);
}
