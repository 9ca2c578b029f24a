// Helpers shared by the tests. End-to-end tests run the built programs and compare the exact
// bytes of standard output, standard error, the exit status and the files written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text as the programs' text streams write it: every line feed becomes CR LF.
std::string crlf(std::string_view text);

// The UTF-8 text converted to Shift-JIS (code page 932) by the system's iconv, independently
// of the conversion the build applies to the programs' message tables.
std::string sjis(std::string_view utf8);

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);
bool file_exists(const std::string& path);

// A fresh folder, removed with everything in it when the object goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Points standard output and standard error (handles 1 and 2) at files while it lives, for
// tests of code that writes to the console.
class CapturedStreams {
 public:
  CapturedStreams();
  ~CapturedStreams();
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;
  // Points standard output at another file, such as /dev/full.
  void redirect_output(const std::string& path);
  std::string out() const { return read_file(folder_.file("out")); }
  std::string err() const { return read_file(folder_.file("err")); }

 private:
  TemporaryFolder folder_;
  int saved_out_;
  int saved_err_;
};

struct RunResult {
  std::string out;   // standard output, byte for byte
  std::string err;   // standard error, byte for byte
  int status = -1;   // exit status as the parent sees it (0 to 255), or -1 after a signal
};

struct RunOptions {
  std::string directory;        // working folder; empty for the current one
  std::string input;            // bytes fed to standard input
  long file_size_limit = -1;    // bytes (ulimit -f), with SIGXFSZ ignored; -1 for none
  std::string output_file;      // when set, standard output goes to this file instead of a pipe
};

// Path of a built program. TOOLSET_BIN_DIR and TOOLSET_EXE_SUFFIX in the environment point the
// tests at another build (the Windows one); by default they run this build's programs.
std::string program_path(const std::string& name);

// Whether the programs under test are the Windows build (TOOLSET_EXE_SUFFIX is .exe), whose
// files carry attributes instead of permission bits and whose names pass through the ANSI
// code page: tests of POSIX-only behaviour skip themselves there.
bool testing_windows_build();

// Runs a built program with the arguments. TOOLSET_RUNNER in the environment (such as wine)
// is put in front of the command.
RunResult run_program(const std::string& name, const std::vector<std::string>& arguments,
                      const RunOptions& options = RunOptions());

// Why programs cannot be run under strace here, or empty when they can: strace must be
// installed (Debian package strace) and allowed to trace, and the programs under test must be
// this system's own, not the Windows build.
std::string strace_unavailable_reason();

// Runs a built program under strace with the options (such as -e inject=... to make a system
// call fail), the trace itself discarded. The result is the program's own.
RunResult run_program_under_strace(const std::vector<std::string>& strace_options, const std::string& name,
                                   const std::vector<std::string>& arguments, const RunOptions& options = RunOptions());

// Runs any command: the first word is looked up in PATH.
RunResult run_command(const std::vector<std::string>& words, const RunOptions& options = RunOptions());

// Whether a command of that name is in PATH.
bool command_exists(const std::string& name);
