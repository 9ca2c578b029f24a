// Running the built programs and other commands, with their standard streams on pipes, files or
// terminals, and collecting the exact bytes of standard output and standard error and the exit
// status.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "programs_under_test.h"

struct RunResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
  int status = -1;  // exit status as the parent sees it (0 to 255), or -1 after a signal
  int signal = 0;   // the signal that ended the program, 0 when it exited
};

struct RunOptions {
  std::string directory;                 // working folder, however long its path; empty for the current one
  std::string input;                     // bytes fed to standard input
  long file_size_limit = -1;             // bytes (ulimit -f); -1 for none
  bool file_size_signal_ignored = true;  // with a limit: SIGXFSZ ignored; false leaves it ending the
                                         // program, as after a shell's ulimit -f
  std::string output_file;               // when set, standard output goes to this file instead of a pipe
  // Standard output, standard error: each on a pseudo-terminal of its own instead of a pipe, in
  // raw mode, so that every byte arrives as the program wrote it (no CR put before a LF).
  bool output_terminal = false;
  bool error_terminal = false;
  std::vector<std::string> environment;  // NAME=value settings for the program
  bool append_output = false;            // the output file is appended to (>>), not emptied first (>)
  std::string error_file;                // when set, standard error goes to this file instead of a pipe
  bool append_error = false;             // that file is appended to (2>>), not emptied first (2>)
  bool error_joins_output = false;       // standard error is standard output's own handle (2>&1)
  // Standard output, standard error: a pipe whose reading end is already closed, as in | true
  // once true has ended. A write to it fails with a broken pipe.
  bool output_pipe_broken = false;
  bool error_pipe_broken = false;
  std::vector<int> closed_handles;   // standard handles the program starts without (2>&- closes 2)
  std::vector<int> ignored_signals;  // signals the program starts with ignored (as under nohup)
  bool ordinary_user = false;        // run as user and group ORDINARY_USER, without other groups (setpriv)
  // When set, standard error is a pipe already full when the program starts, so that the
  // program's first write there waits; this is called with the program's process id meanwhile.
  // The outputs are read only once the program has ended, or after half a minute, and the
  // filling is no part of RunResult::err.
  std::function<void(int)> while_error_write_waits;
  // The output file, the error file: opened for reading only (1<file, 2<file), as a handle that
  // leads to the file but through which nothing can be written.
  bool output_read_only = false;
  bool error_read_only = false;
};

// The user and group that ordinary_user runs programs as (nobody, nogroup).
constexpr unsigned ORDINARY_USER = 65534;

// Why files cannot be handed to ORDINARY_USER here (the Windows build, whose files have no
// owners of this kind, or not the superuser); empty when they can.
std::string why_no_other_owner();

// Why programs cannot be run as ORDINARY_USER here: a reason above, no setpriv, or a folder for
// temporary files that the user may not enter, where the runs keep their copy of the program
// (see run_program); empty when they can.
std::string why_no_ordinary_user();

// Locale settings of the environment, and whether the terminals of a user who has them show
// UTF-8: the variables LC_ALL, LC_CTYPE and LANG, each set (an empty one counts as unset), the
// first non-empty one deciding whatever locales are installed.
struct LocaleCase {
  const char* description;
  std::vector<std::string> environment;
  bool utf8;
};
extern const std::vector<LocaleCase> TERMINAL_LOCALES;

// Options that put standard output and standard error on terminals (or pipes) with the locale.
RunOptions on_terminals(const LocaleCase& locale, bool output_terminal = true, bool error_terminal = true);

// Copies the built program into the folder, where every user may run it; returns the copy's path.
std::string copy_program(const std::string& name, const std::string& folder);

// Runs a built program with the arguments. TOOLSET_RUNNER in the environment (such as wine)
// is put in front of the command. A run as ORDINARY_USER runs a copy of the program in a folder
// that user may enter: the build may lie in a folder only its owner may enter, and while the
// system still starts a program there with the superuser's rights, the emulator it starts for
// a program of another processor (qemu-user, through binfmt_misc) opens it by its path as the
// user.
RunResult run_program(
    const std::string& name, const std::vector<std::string>& arguments, const RunOptions& options = RunOptions());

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

// The lines of a command's output, each without its line end (LF, or the programs' CR LF).
std::vector<std::string> printed_lines(const std::string& output);
