// Helpers shared by the tests. End-to-end tests run the built programs and compare the exact
// bytes of standard output, standard error, the exit status and the files written.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The text as the programs' text streams write it: every line feed becomes CR LF.
std::string crlf(std::string_view text);

// The UTF-8 text converted to Shift-JIS (code page 932) by the system's iconv, independently
// of the conversion the build applies to the programs' message tables.
std::string sjis(std::string_view utf8);

// The bytes a console stream gets for a text written in UTF-8 in the tests: CR LF line ends, and
// the text in UTF-8 on a terminal that shows it, in Shift-JIS elsewhere.
std::string console_text(std::string_view utf8, bool utf8_terminal);

// Checks one message pair of a table as the build generated it: the romanized text is ASCII,
// the Japanese text holds more than ASCII, and its Shift-JIS form is what sjis() makes of its
// UTF-8 form. name tells the pair in a failure.
void expect_message_pair(const char* name, const char* romanized, const char* shift_jis, const char* utf8);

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
  // Points standard output at standard error's file, as "> file 2>&1" does: err() gets both.
  void join_output_to_error();
  std::string out() const { return read_file(folder_.file("out")); }
  std::string err() const { return read_file(folder_.file("err")); }

 private:
  TemporaryFolder folder_;
  int saved_out_;
  int saved_err_;
};

// Points standard output and standard error at files while it lives, as CapturedStreams does,
// for tests of code that writes through the console of platform/: what the console still holds
// is written out before either stream is read, and when the object goes, so that nothing a test
// left unread reaches the next one.
class CapturedConsole {
 public:
  CapturedConsole() = default;
  ~CapturedConsole();
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;
  // Points standard output at another file, such as /dev/full.
  void redirect_output(const std::string& path) { streams_.redirect_output(path); }
  std::string out();
  std::string err();

 private:
  CapturedStreams streams_;
};

// ---- Folders ----

// The names in the folder, sorted, without "." and "..".
std::vector<std::string> folder_entries(const std::string& folder);

// Every regular file below the folder, by its path from there, sorted.
std::vector<std::string> files_below(const std::string& folder);

// What a folder holds: each name with the bytes of its file; a folder's name with "/" after it
// and no bytes.
using FolderContents = std::map<std::string, std::string>;

FolderContents folder_contents(const std::string& folder);

// Makes the files (with their bytes) and the folders that the contents name in the folder.
void make_folder_contents(const std::string& folder, const FolderContents& contents);

// ---- Files the tools read and write ----

// Bytes of a program of that length, each differing from the one before, so that a copy that is
// shifted or cut short shows.
std::string program_bytes(std::size_t length);

// The 7-byte header of an MSX-BASIC BLOAD file: the identifier FEH, then the load address, the
// load size and the run address, each low byte first.
std::string bload_header(std::uint16_t load_address, std::uint16_t load_size, std::uint16_t run_address);

// One Intel HEX record line from its hexadecimal digits as written (byte count, address,
// record type, data): a colon in front, and after them the checksum that makes all the bytes
// add up to zero modulo 256 and a line feed.
std::string intel_hex_line(std::string_view digits);

// The record of the type (00 data, 01 end of file, 02 segment address) for the address, holding
// the data bytes.
std::string intel_hex_record(unsigned address, std::string_view data, unsigned type = 0);

// The end-of-file record. A plain constant, so that tests may build constants of their own from
// it before main runs.
inline constexpr char INTEL_HEX_END_OF_FILE[] = ":00000001FF\n";

// A HEX file that holds the bytes from the address on, in records of 16 bytes, then the
// end-of-file record; each line ends in a line feed.
std::string intel_hex_file(unsigned first_address, std::string_view bytes);

// ---- Names of the cases of parameterised suites ----

// GoogleTest puts a name made of ASCII letters, digits and "_" after each test of a
// parameterised suite, and CTest takes the test's name from it. These generators make that name
// from the case itself, for the last argument of INSTANTIATE_TEST_SUITE_P.

// The text as an identifier: each run of characters other than ASCII letters and digits becomes
// one "_", none at either end ("wrong checksum" gives wrong_checksum), and only the first
// max_length characters are kept.
std::string identifier_of(std::string_view text, std::size_t max_length = 48);

// A case's name: the identifier of its name field or of its text, the digits of a list of
// numbers; the names of the parts of a pair, joined by "_".
std::string case_name(std::string_view text);
std::string case_name(const std::vector<int>& numbers);
template <class Case, class = decltype(std::declval<const Case&>().name)>
std::string case_name(const Case& c) {
  return case_name(c.name);
}
template <class First, class Second>
std::string case_name(const std::pair<First, Second>& pair) {
  return case_name(pair.first) + "_" + case_name(pair.second);
}

// Names each case by case_name: for tables whose cases carry a name field, and their pairings.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return case_name(info.param);
  }
};

// Names each case by what PrintTo shows of it, made an identifier: for tables whose cases have
// no name of their own but a description that tells each from the others.
struct PrintedCaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return identifier_of(::testing::PrintToString(info.param));
  }
};

// The same after the case's place in the list ("3_prog_hex_with_k_COM"), for descriptions that
// two cases may share once made identifiers.
struct NumberedCaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::to_string(info.index) + "_" + PrintedCaseName()(info);
  }
};

// Every pairing of a case of the first list with one of the second, the first list's cases
// outermost, as ::testing::Combine pairs them, as a list for ::testing::ValuesIn.
template <class First, class Second>
std::vector<std::pair<First, Second>> every_pair(const std::vector<First>& firsts, const std::vector<Second>& seconds) {
  std::vector<std::pair<First, Second>> pairs;
  for (const First& first : firsts) {
    for (const Second& second : seconds) pairs.emplace_back(first, second);
  }
  return pairs;
}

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

// Makes a character device at the path that works as the null device (1, 3), with the
// permission bits, owned by the superuser. Returns why it cannot be made here (the Windows
// build, not the superuser, a file system that holds no devices), or empty once it is made.
std::string make_null_device(const std::string& path, unsigned mode);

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

// The text without the terminal control sequences (ESC [ ... letter) that wine's console puts
// around what it shows.
std::string without_terminal_controls(std::string_view text);

// Why the exact bytes that reach a terminal cannot be tested here, or empty when they can: wine
// runs a console of its own on a terminal and rewrites what reaches it (cursor and line-wrap
// controls).
std::string terminal_bytes_untestable();

// The folder of the built programs (TOOLSET_BIN_DIR in the environment, else the build's).
std::string programs_folder();

// Path of a built program. TOOLSET_BIN_DIR and TOOLSET_EXE_SUFFIX in the environment point the
// tests at another build (the Windows one); by default they run this build's programs.
std::string program_path(const std::string& name);

// Whether the programs under test are the Windows build (TOOLSET_EXE_SUFFIX is .exe), whose
// files carry attributes instead of permission bits and whose names pass through the ANSI
// code page: tests of POSIX-only behaviour skip themselves there.
bool testing_windows_build();

// Why tests of a file or pipe that is also the program's standard output skip the Windows
// build under wine.
extern const char* const STANDARD_OUTPUT_ON_WINDOWS;

// Why a test of names in a Windows code page is skipped on other builds.
extern const char* const ONLY_WINDOWS_CODE_PAGES;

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

// A run whose standard streams lead to files or pipes as a shell would send them, and what it
// leaves there: for tests of an output that is a standard stream.
struct StreamCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* output_file;  // standard output's file in the folder; nullptr for a pipe
  const char* error_file;   // standard error's file in the folder; nullptr for a pipe
  bool append;              // both files are appended to (>>, 2>>), not emptied first
  bool error_joins_output;  // 2>&1
  std::string out, err;     // what the pipes get
  std::string file;         // the bytes of standard output's file afterwards, else of standard error's
};

// Runs the program in the folder with the case's streams and checks the pipes, the file and
// the status, 0.
void expect_stream_case(const std::string& program, const StreamCase& c, const TemporaryFolder& folder);

// Why commands of the Windows system itself (cmd) cannot be run here, or empty when they can:
// they run under wine, for the Windows build.
std::string why_no_windows_commands();

// Runs a command of the Windows system (such as cmd /c) through TOOLSET_RUNNER.
RunResult run_windows_command(const std::vector<std::string>& words, const RunOptions& options = RunOptions());

// Why wine does not give the Windows build the ANSI code page under the environment, or empty
// when it does: cmd echoes the character (UTF-8) into a pipe as the bytes the code page has
// for it.
std::string why_not_code_page(
    const std::vector<std::string>& environment, std::string_view character, std::string_view code_page_bytes);

// The settings under which wine gives the Windows build the Japanese ANSI code page 932: wine
// takes the code page from the locale, and under a UTF-8 one it hands the programs their UTF-8
// arguments in Shift-JIS and shows the files they name in UTF-8. The locale ja_JP.UTF-8 is
// compiled into a folder of its own (LOCPATH), so that none need be installed.
class JapaneseWindowsLocale {
 public:
  JapaneseWindowsLocale();
  // Why the Windows build cannot run with code page 932 here, or empty when it can.
  const std::string& unavailable() const { return why_; }
  // LC_ALL and LOCPATH settings for RunOptions::environment.
  const std::vector<std::string>& environment() const { return environment_; }

 private:
  TemporaryFolder folder_;
  std::string why_;
  std::vector<std::string> environment_;
};

// The setting under which wine gives the Windows build the Western ANSI code page 1252, that of
// an English Windows: the locale C.UTF-8, which every system has.
extern const std::vector<std::string> WESTERN_WINDOWS_LOCALE;

// A file name as the programs print it: the Windows build in the ANSI code page, which
// JapaneseWindowsLocale makes 932; other builds as it was given (UTF-8 in the tests).
std::string name_as_printed(std::string_view utf8);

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

// Commands named as the five programs (sorn, quilmore, quilmorea, fennawick, fennawicka) that
// start the programs under test, through TOOLSET_RUNNER where there is one (wine): with this
// folder first in PATH, shell commands and makefiles run them by their plain names.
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

// The path of a file or folder of the source tree, given from its top ("msx_runner/msxrun-openmsx").
std::string source_path(const std::string& relative);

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

// ---- Access control lists, extended attributes and flags ----

// Why ACLs and extended attributes cannot be tested here, or empty when they can.
std::string why_no_access_lists();

// Runs a command that must succeed: empty, or why it failed (a file system without ACLs or
// extended attributes, for one).
std::string run_successfully(const std::vector<std::string>& words);

// What getfacl (numeric) and getfattr (the user.* attributes) show of a file.
std::string access_list_and_attributes(const std::string& path);

// Sets an attribute flag of a file or folder with chattr (+a append-only, +i immutable) while it
// lives; the flag keeps even the superuser from replacing the file or removing the folder.
class AttributeFlag {
 public:
  AttributeFlag(const std::string& path, const std::string& flag);
  ~AttributeFlag();
  AttributeFlag(const AttributeFlag&) = delete;
  AttributeFlag& operator=(const AttributeFlag&) = delete;
  // Why the flag could not be set (no chattr, a file system without flags), or empty.
  const std::string& why_not() const { return why_not_; }

 private:
  std::string path_, flag_, why_not_;
};
