/*
 * Support for the tests: turning expected text into the bytes a console gets (CR LF line ends,
 * code page 932), reading and writing files in temporary folders that remove themselves, and
 * running programs or commands with fork and exec, their standard streams on pipes,
 * pseudo-terminals or files, while the parent feeds the input and collects both outputs through
 * poll. Many functions, most named why, return an empty string where a test can run and otherwise
 * the reason it skips itself. The rest builds test data: folder contents, headers, Intel HEX
 * records and case names.
 */
#include "testing_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb"; text that already holds CR LF would get a
// second CR.
std::string crlf(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

// The conversion by the iconv command, for a C library whose own conversion modules are not
// installed: the tests of a cross build, which run under emulation with the target's library.
static std::string sjis_by_command(std::string_view utf8) {
  RunOptions options;
  options.input = std::string(utf8);
  RunResult converted = run_command({"iconv", "-f", "UTF-8", "-t", "CP932"}, options);
  if (converted.status != 0) throw std::runtime_error("iconv has no CP932, or the text does not convert to it");
  return converted.out;
}

std::string sjis(std::string_view utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  // iconv_open signals failure with (iconv_t)-1; the iconv command then converts instead.
  if (converter == reinterpret_cast<iconv_t>(-1)) return sjis_by_command(utf8);
  std::string input(utf8);
  // CP932 takes at most two bytes for a character that UTF-8 takes at least one for, so twice the
  // input fits and iconv never stops for want of room.
  std::string output(input.size() * 2 + 8, '\0');
  char* in = input.data();
  size_t in_left = input.size();
  char* out = output.data();
  size_t out_left = output.size();
  size_t result = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  // (size_t)-1 means a sequence that is invalid or has no CP932 form; the converter is already
  // closed before the throw.
  if (result == static_cast<size_t>(-1)) throw std::runtime_error("text does not convert to CP932");
  // out_left is the unused tail of the buffer, which is cut off.
  output.resize(output.size() - out_left);
  return output;
}

std::string console_text(std::string_view utf8, bool utf8_terminal) {
  return crlf(utf8_terminal ? std::string(utf8) : sjis(utf8));
}

static bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void expect_message_pair(const char* name, const char* romanized, const char* shift_jis, const char* utf8) {
  // Checks each pair three ways: the romanized text is pure ASCII, the UTF-8 text is not, and
  // converting the UTF-8 text gives exactly the Shift-JIS bytes given.
  EXPECT_TRUE(is_ascii(romanized)) << name;
  EXPECT_FALSE(is_ascii(utf8)) << name;
  EXPECT_EQ(sjis(utf8), shift_jis) << name;
}

std::string read_file(const std::string& path) {
  // Binary mode, so no line ends are translated; the whole file is read through
  // istreambuf_iterator.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream failed and the write does nothing, so this one check covers
  // both.
  if (!file) throw std::runtime_error("cannot write " + path);
}

// access follows symbolic links, so a link that leads nowhere counts as absent.
bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TemporaryFolder::TemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR when set and not empty, else /tmp; mkdtemp replaces the six X with other characters and
  // makes the folder for its owner only.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tov_test.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // The error_code form never throws, so a destructor run during unwinding cannot end the tests; a
  // folder that cannot be removed is left.
  std::filesystem::remove_all(path_, ignored);
}

static void redirect(int handle, const std::string& path) {
  // Each redirect empties the file first, as > does.
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) throw std::runtime_error("cannot open " + path);
  // dup2 makes handle lead to the file; the extra handle is closed so that only handle keeps it
  // open.
  dup2(file, handle);
  close(file);
}

// The original handles are saved in the initializer list, before the body replaces 1 and 2 with
// the folder's files out and err.
CapturedStreams::CapturedStreams() : saved_out_(dup(1)), saved_err_(dup(2)) {
  redirect(1, folder_.file("out"));
  redirect(2, folder_.file("err"));
}

CapturedStreams::~CapturedStreams() {
  dup2(saved_out_, 1), close(saved_out_);
  dup2(saved_err_, 2), close(saved_err_);
}

void CapturedStreams::redirect_output(const std::string& path) { redirect(1, path); }

// Handle 1 becomes a copy of handle 2, so later output goes wherever standard error leads at this
// moment.
void CapturedStreams::join_output_to_error() { dup2(2, 1); }

static std::string environment_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

std::string programs_folder() { return environment_or("TOOLSET_BIN_DIR", TOOLSET_BIN_DIR_DEFAULT); }

std::string program_path(const std::string& name) {
  // The suffix belongs to the file name: sorn with .exe gives the folder's sorn.exe.
  return programs_folder() + "/" + name + environment_or("TOOLSET_EXE_SUFFIX", "");
}

const char* const STANDARD_OUTPUT_ON_WINDOWS =
    "Windows has no /dev/stdout, and wine cannot tell the volume of a standard handle that Linux handed it, so "
    "the Windows programs cannot recognise standard output's file under wine";

const char* const ONLY_WINDOWS_CODE_PAGES =
    "only the Windows build takes names through a code page; elsewhere a name is its bytes, which have no look-alike";

// Only the suffix decides: a build whose programs end in .exe is taken for the Windows one.
bool testing_windows_build() { return environment_or("TOOLSET_EXE_SUFFIX", "") == ".exe"; }

// The words of TOOLSET_RUNNER, then the command's own.
static std::vector<std::string> through_runner(const std::vector<std::string>& command) {
  std::vector<std::string> words;
  std::istringstream runner(environment_or("TOOLSET_RUNNER", ""));
  for (std::string word; runner >> word;) words.push_back(word);
  words.insert(words.end(), command.begin(), command.end());
  return words;
}

// The command line: the runner's words (if any), then the program and its arguments.
static std::vector<std::string> command_line(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return through_runner(command);
}

std::string why_no_windows_commands() {
  if (!testing_windows_build()) return "only the Windows build runs under wine, whose cmd these tests use";
  std::vector<std::string> runner = through_runner({});
  // Only the last part of the first word is compared, so /usr/bin/wine passes and wine64 does not.
  if (runner.empty() || std::filesystem::path(runner.front()).filename() != "wine") {
    return "the Windows programs are not run by wine (TOOLSET_RUNNER=wine, as .ci/windows sets it)";
  }
  return "";
}

RunResult run_windows_command(const std::vector<std::string>& words, const RunOptions& options) {
  // The runner goes in front, so cmd is the Windows command that wine runs, not a program looked
  // up in PATH.
  return run_command(through_runner(words), options);
}

JapaneseWindowsLocale::JapaneseWindowsLocale() {
  // why_ stays empty only when every step succeeds; each failing step records its reason and
  // stops.
  if (why_ = why_no_windows_commands(); !why_.empty()) return;
  if (!command_exists("localedef") || !file_exists("/usr/share/i18n/locales/ja_JP")) {
    why_ = "localedef and the locale sources of ja_JP (Debian package locales) are needed";
    return;
  }
  // The compiled locale goes into the temporary folder, where LOCPATH in environment_ leads the C
  // library to it, so nothing is installed on the system.
  if (run_command({"localedef", "-i", "ja_JP", "-f", "UTF-8", folder_.file("ja_JP.UTF-8")}).status != 0) {
    why_ = "localedef cannot compile the locale ja_JP.UTF-8";
    return;
  }
  environment_ = {"LC_ALL=ja_JP.UTF-8", "LOCPATH=" + folder_.path()};
  // The last probe decides: the locale counts only when wine's cmd echoes the character in code
  // page 932.
  why_ = why_not_code_page(environment_, "表", sjis("表"));  // 95H 5CH in code page 932
}

std::string why_not_code_page(
    const std::vector<std::string>& environment, std::string_view character, std::string_view code_page_bytes) {
  if (std::string why = why_no_windows_commands(); !why.empty()) return why;
  RunOptions options;
  options.environment = environment;
  RunResult echo = run_windows_command({"cmd", "/c", "echo", std::string(character)}, options);
  // cmd ends echo's line with CR LF; any other output, such as the UTF-8 bytes unchanged, gives
  // the reason.
  if (echo.out == std::string(code_page_bytes) + "\r\n") return "";
  std::string settings;
  for (const std::string& setting : environment) settings += " " + setting;
  // The reason lists every setting with a space before each, as in "under LC_ALL=ja_JP.UTF-8
  // LOCPATH=" and the folder.
  return "wine does not give Windows programs the expected code page under" + settings;
}

const std::vector<std::string> WESTERN_WINDOWS_LOCALE = {"LC_ALL=C.UTF-8"};

// In the fourth case LC_ALL=C decides, so the Shift-JIS LANG is passed over; in the eighth the
// empty LC_ALL is skipped and LC_CTYPE=ja_JP.SJIS decides before LANG.
const std::vector<LocaleCase> TERMINAL_LOCALES = {
    {"a UTF-8 locale in LC_ALL over Shift-JIS", {"LC_ALL=C.UTF-8", "LC_CTYPE=ja_JP.SJIS", "LANG=ja_JP.SJIS"}, true},
    {"a UTF-8 locale in LC_CTYPE", {"LC_ALL=", "LC_CTYPE=C.utf8", "LANG=ja_JP.SJIS"}, true},
    {"a UTF-8 locale in LANG", {"LC_ALL=", "LC_CTYPE=", "LANG=ja_JP.UTF-8"}, true},
    {"the C locale in LC_ALL over a Shift-JIS LANG", {"LC_ALL=C", "LC_CTYPE=", "LANG=ja_JP.SJIS"}, true},
    {"the POSIX locale", {"LC_ALL=", "LC_CTYPE=", "LANG=POSIX"}, true},
    {"a locale without a codeset", {"LC_ALL=", "LC_CTYPE=", "LANG=ja_JP"}, true},
    {"no locale at all", {"LC_ALL=", "LC_CTYPE=", "LANG="}, true},
    {"a Shift-JIS locale", {"LC_ALL=", "LC_CTYPE=ja_JP.SJIS", "LANG=ja_JP.UTF-8"}, false},
    {"an EUC-JP locale in LC_ALL", {"LC_ALL=ja_JP.eucJP", "LC_CTYPE=C.UTF-8", "LANG=C.UTF-8"}, false},
};

RunOptions on_terminals(const LocaleCase& locale, bool output_terminal, bool error_terminal) {
  RunOptions options;
  options.output_terminal = output_terminal;
  options.error_terminal = error_terminal;
  options.environment = locale.environment;
  return options;
}

std::string without_terminal_controls(std::string_view text) {
  std::string plain;
  // For "\x1B[1mA\x1B[0m" the result is "A": the inner loop stops with at on the final byte m,
  // which the outer ++at then steps over. A sequence without a final byte drops the rest of the
  // text.
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Only ESC followed by [ starts a sequence; a lone ESC, or one at the very end, stays in the
    // text.
    if (text[at] != '\x1B' || at + 1 == text.size() || text[at + 1] != '[') {
      plain += text[at];
      continue;
    }
    // ESC [, parameter bytes, then one final byte from @ to ~.
    for (at += 2; at < text.size() && !(text[at] >= '@' && text[at] <= '~'); ++at) {}
  }
  return plain;
}

std::string terminal_bytes_untestable() {
  // Empty means the bytes that reach a terminal can be checked as the program wrote them.
  if (testing_windows_build()) return "wine's console rewrites what reaches a terminal";
  return "";
}

// Changes to the folder; where its path is longer than the system takes at once, one name at a
// time.
static int change_directory(const std::string& path) {
  // Only ENAMETOOLONG leads to the walk by names; any other failure returns -1 at once.
  if (chdir(path.c_str()) == 0) return 0;
  if (errno != ENAMETOOLONG) return -1;
  std::size_t start = 0;
  // An absolute path is walked from the root, a relative one from the current folder.
  if (path[0] == '/') {
    if (chdir("/") != 0) return -1;
    start = 1;
  }
  while (start < path.size()) {
    // For "/a//b/" the walk changes to /, then a, then b; empty names between slashes are skipped.
    std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start && chdir(path.substr(start, end - start).c_str()) != 0) return -1;
    start = end + 1;
  }
  return 0;
}

[[noreturn]] static void run_child(
    const std::vector<std::string>& words, const RunOptions& options, int in, int out, int err) {
  // The handles are in place first, so closed_handles below closes the redirected ones: 2 there
  // leaves the program without standard error whatever err led to.
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  for (const std::string& setting : options.environment) {
    std::size_t equals = setting.find('=');
    // A setting with nothing after =, such as LC_ALL=, sets the variable to the empty string
    // rather than removing it.
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
  }
  for (int handle : options.closed_handles) close(handle);
  signal(SIGPIPE, SIG_DFL);  // as a shell starts programs; the tests themselves ignore it
  // This comes after SIGPIPE's reset, so listing SIGPIPE here keeps it ignored in the program.
  for (int signal_number : options.ignored_signals) signal(signal_number, SIG_IGN);
  // 126 and 127 are the statuses a shell gives a command it cannot run and one it cannot find;
  // here 126 also covers a working folder that cannot be entered.
  if (!options.directory.empty() && change_directory(options.directory) != 0) _exit(126);
  if (options.file_size_limit >= 0) {
    // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of ending the
    // program.
    if (options.file_size_signal_ignored) signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit alike, so the program cannot raise its own.
    rlimit limit = {static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // execvp looks the first word up in PATH as the environment settings above have left it, so a
  // PATH setting chooses which program runs.
  execvp(argv[0], argv.data());
  _exit(127);
}

// Feeds the input and collects both outputs until the child closes them.
static void exchange(int in, const std::string& input, int out, int err, RunResult& result) {
  std::size_t fed = 0;
  // Without input, standard input is closed at once, so the program reads end of file.
  if (input.empty()) close(in), in = -1;
  char chunk[65536];
  while (in >= 0 || out >= 0 || err >= 0) {
    // poll ignores a negative handle, so closed channels take no part and their revents stay 0.
    pollfd fds[3] = {{in, POLLOUT, 0}, {out, POLLIN, 0}, {err, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    if (in >= 0 && fds[0].revents) {
      ssize_t n = write(in, input.data() + fed, input.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      // With SIGPIPE ignored, input to a program that has closed its end makes write fail with
      // EPIPE instead of ending the tests; the rest of the input is dropped.
      if (n <= 0 || fed == input.size()) close(in), in = -1;
    }
    for (int i = 1; i < 3; ++i) {
      int& fd = i == 1 ? out : err;
      if (fd < 0 || fds[i].revents == 0) continue;
      // Each ready output gets one read of up to 64 KiB per round; end of file or any error but
      // EINTR closes that channel, and the loop ends once all three are closed.
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      // A pseudo-terminal ends with EIO once the program has closed its side.
      if (n > 0) (i == 1 ? result.out : result.err).append(chunk, static_cast<std::size_t>(n));
      else close(fd), fd = -1;
    }
  }
}

namespace {

// A temporary folder that every user may enter.
class FolderOpenToAll : public TemporaryFolder {
 public:
  // mkdtemp makes the folder for its owner only; 0755 lets every user enter it and read it.
  FolderOpenToAll() { chmod(path().c_str(), 0755); }
};

}  // namespace

std::string copy_program(const std::string& name, const std::string& folder) {
  // The copy keeps the file name with its suffix, such as sorn.exe.
  const std::string copy = folder + "/" + std::filesystem::path(program_path(name)).filename().string();
  // copy_file with default options throws when the copy exists already, so one folder takes each
  // program once.
  std::filesystem::copy_file(program_path(name), copy);
  chmod(copy.c_str(), 0755);
  return copy;
}

RunResult run_program(const std::string& name, const std::vector<std::string>& arguments, const RunOptions& options) {
  if (!options.ordinary_user) return run_command(command_line(program_path(name), arguments), options);
  // The folder and the copy in it last until run_command returns, then are removed.
  FolderOpenToAll folder;
  return run_command(command_line(copy_program(name, folder.path()), arguments), options);
}

void expect_stream_case(const std::string& program, const StreamCase& c, const TemporaryFolder& folder) {
  RunOptions options;
  options.directory = folder.path();
  // The files are named within the folder, which is also the program's working folder.
  if (c.output_file) options.output_file = folder.file(c.output_file);
  if (c.error_file) options.error_file = folder.file(c.error_file);
  // One flag sets the mode of both files.
  options.append_output = options.append_error = c.append;
  options.error_joins_output = c.error_joins_output;
  RunResult result = run_program(program, c.arguments, options);
  EXPECT_EQ(result.out, c.out) << c.name;
  EXPECT_EQ(result.err, c.err) << c.name;
  EXPECT_EQ(result.status, 0) << c.name;
  // With both files set, only standard output's file is compared with c.file.
  if (const char* file = c.output_file ? c.output_file : c.error_file) {
    EXPECT_EQ(read_file(folder.file(file)), c.file) << c.name;
  }
}

// The Windows build prints names through code page 932, so the expected text is converted to it;
// elsewhere the UTF-8 bytes stand.
std::string name_as_printed(std::string_view utf8) { return testing_windows_build() ? sjis(utf8) : std::string(utf8); }

std::string strace_unavailable_reason() {
  if (testing_windows_build()) return "strace traces this system's programs, not the Windows build";
  if (!command_exists("strace")) return "strace is not installed (Debian package strace)";
  // A trial trace of true shows whether tracing is allowed, which being installed does not.
  if (run_command({"strace", "-o", "/dev/null", "true"}).status != 0) return "strace may not trace processes here";
  return "";
}

RunResult run_program_under_strace(const std::vector<std::string>& strace_options, const std::string& name,
    const std::vector<std::string>& arguments, const RunOptions& options) {
  // LeakSanitizer cannot run in a traced process (the sanitize preset): its check is left out.
  std::string sanitizer_options = environment_or("ASAN_OPTIONS", "");
  // Existing options are kept ahead of the added one with ':' between: abort_on_error=1 becomes
  // abort_on_error=1:detect_leaks=0.
  if (!sanitizer_options.empty()) sanitizer_options += ":";
  std::vector<std::string> words = {
      "strace", "-o", "/dev/null", "-E", "ASAN_OPTIONS=" + sanitizer_options + "detect_leaks=0"};
  words.insert(words.end(), strace_options.begin(), strace_options.end());
  // The program runs by its path, without TOOLSET_RUNNER, and -E puts the setting in the traced
  // program's environment.
  words.push_back(program_path(name));
  words.insert(words.end(), arguments.begin(), arguments.end());
  return run_command(words, options);
}

bool command_exists(const std::string& name) {
  std::istringstream path(environment_or("PATH", ""));
  // Empty entries of PATH are skipped rather than taken as the current folder, and only execute
  // permission counts, not whether the entry is a regular file.
  for (std::string folder; std::getline(path, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A pipe, or a pseudo-terminal in raw mode: [0] the end to read, [1] the program's end.
static void open_channel(int ends[2], bool terminal) {
  if (!terminal) {
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    return;
  }
  // Wide enough that a console which wraps long lines (wine's) leaves every line whole.
  winsize size = {50, 2000, 0, 0};
  if (openpty(&ends[0], &ends[1], nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  termios settings;
  tcgetattr(ends[1], &settings);
  // cfmakeraw also turns echo off, so the reader gets only what the program wrote.
  cfmakeraw(&settings);
  tcsetattr(ends[1], TCSANOW, &settings);
}

// A file opened as a shell opens it for > (or >> when appended to, < when read only).
static int open_redirection(const std::string& path, bool append, bool read_only) {
  // Read only creates nothing, so a missing file throws; the mode 0644 applies only when O_CREAT
  // makes the file.
  int flags = read_only ? O_RDONLY : O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
  int handle = open(path.c_str(), flags, 0644);
  if (handle < 0) throw std::runtime_error("cannot open " + path);
  return handle;
}

// Closes the reading end of a pipe, so that the program meets a broken pipe.
static void break_pipe(int ends[2]) {
  close(ends[0]);
  // -1 marks the end as gone: exchange skips it and the child's close of it does nothing.
  ends[0] = -1;
}

// Writes into the pipe until it holds no more: the number of bytes written.
static std::size_t fill_pipe(int end) {
  int flags = fcntl(end, F_GETFL);
  // Nonblocking, a write into a full pipe fails with EAGAIN instead of waiting, which ends each
  // loop below.
  fcntl(end, F_SETFL, flags | O_NONBLOCK);
  const char block[4096] = {};
  std::size_t filled = 0;
  // Whole blocks first, then single bytes into what the last block did not fit.
  for (std::size_t size : {sizeof block, std::size_t{1}}) {
    for (ssize_t written; (written = write(end, block, size)) > 0;) filled += static_cast<std::size_t>(written);
  }
  // The flags are restored before the fork, so the program inherits a blocking pipe and its first
  // write waits.
  fcntl(end, F_SETFL, flags);
  return filled;
}

// Whether the child ends within the time, its status in *status.
static bool ended_within(pid_t child, int seconds, int* status) {
  // Twenty checks a second: 30 seconds are 600 tries, 50 ms apart.
  for (int waited = 0; waited < seconds * 20; ++waited) {
    if (waitpid(child, status, WNOHANG) == child) return true;
    usleep(50000);
  }
  return false;
}

RunResult run_command(const std::vector<std::string>& words, const RunOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
  open_channel(out_pipe, options.output_terminal);
  open_channel(err_pipe, options.error_terminal);
  // A broken pipe's reading end is closed before the fork, so no process holds it and the
  // program's first write there fails with EPIPE or ends it by SIGPIPE.
  if (options.output_pipe_broken) break_pipe(out_pipe);
  if (options.error_pipe_broken) break_pipe(err_pipe);
  int out_target = out_pipe[1];
  // A file replaces the pipe or terminal as the program's handle; the unused pipe then reaches end
  // of file once the parent closes its writing end.
  if (!options.output_file.empty())
    out_target = open_redirection(options.output_file, options.append_output, options.output_read_only);
  int err_target = err_pipe[1];
  if (!options.error_file.empty())
    err_target = open_redirection(options.error_file, options.append_error, options.error_read_only);
  // err_target then shares out_target, whether that is a file or the output channel.
  if (options.error_joins_output) err_target = out_target;
  std::vector<std::string> command = words;
  if (options.ordinary_user) {
    const std::string id = std::to_string(ORDINARY_USER);
    // setpriv sets the real and effective user and group to ORDINARY_USER and drops the other
    // groups before running the words.
    command.insert(command.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  }
  // The pipe is filled before the fork so that the program starts with it full; filling counts the
  // bytes to strip from err later.
  std::size_t filling = options.while_error_write_waits ? fill_pipe(err_pipe[1]) : 0;
  // Ignored so that writing input to a program that has stopped reading fails instead of ending
  // the tests; run_child restores the default in the program.
  signal(SIGPIPE, SIG_IGN);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The child closes the parent's ends; any left open there would keep its own pipes from
    // reaching end of file.
    close(in_pipe[1]), close(out_pipe[0]), close(err_pipe[0]);
    run_child(command, options, in_pipe[0], out_target, err_target);
  }
  // The parent closes the program's ends at once, so its reads end when the program and whatever
  // it started have closed theirs.
  close(in_pipe[0]), close(out_pipe[1]), close(err_pipe[1]);
  if (out_target != out_pipe[1]) close(out_target);
  // A joined error handle is out_target itself and is closed only once.
  if (err_target != err_pipe[1] && err_target != out_target) close(err_target);
  int status = 0;
  bool ended = false;
  if (options.while_error_write_waits) {
    options.while_error_write_waits(child);
    // While the callback runs, the program waits on its full standard error; then it gets up to 30
    // seconds to end, its status kept so that the wait below is skipped.
    ended = ended_within(child, 30, &status);
  }
  RunResult result;
  exchange(in_pipe[1], options.input, out_pipe[0], err_pipe[0], result);
  // The first filling bytes of standard error are the zeros put there before the start, not the
  // program's.
  result.err.erase(0, filling);
  // waitpid is retried only when interrupted; a child already reaped by ended_within is not waited
  // for again.
  while (!ended && waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  // A program ended by a signal gets status -1 and its signal number; one that exited gets its
  // exit code and signal 0.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

std::string why_no_other_owner() {
  if (testing_windows_build()) return "owners and permission bits are POSIX";
  if (geteuid() != 0) return "only the superuser can hand files to another user";
  return "";
}

std::string why_no_ordinary_user() {
  if (std::string why = why_no_other_owner(); !why.empty()) return why;
  if (!command_exists("setpriv")) return "setpriv is missing: install the Debian package util-linux";
  FolderOpenToAll folder;
  RunOptions options;
  options.ordinary_user = true;
  // test -x, run as the user on a folder made as run_program makes its own, shows whether the user
  // can reach it through its parents such as TMPDIR.
  if (run_command({"test", "-x", folder.path()}, options).status != 0) {
    return "user " + std::to_string(ORDINARY_USER) + " may not enter the folders for temporary files (TMPDIR, or " +
           "/tmp), where runs as that user keep their copy of the program";
  }
  return "";
}

std::string make_null_device(const std::string& path, unsigned mode) {
  if (testing_windows_build()) return "devices in the file system are POSIX";
  if (geteuid() != 0) return "only the superuser can make a device";
  // mknod's mode is cut by the umask, so chmod sets the full mode afterwards; errno is that of
  // whichever call failed.
  if (mknod(path.c_str(), S_IFCHR | mode, makedev(1, 3)) != 0 || chmod(path.c_str(), mode) != 0) {
    return "no device can be made in " + path + ": " + std::strerror(errno);
  }
  return "";
}

std::vector<std::string> printed_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream text(output);
  // getline drops each LF, and a last line without one still counts: "a\r\nb" gives a and b, and
  // empty output gives no lines.
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

ProgramsByPlainName::ProgramsByPlainName() {
  const std::string runner = environment_or("TOOLSET_RUNNER", "");
  for (const char* name : {"sorn", "quilmore", "quilmorea", "fennawick", "fennawicka"}) {
    // Each script runs the built program through the runner, its arguments kept word for word by
    // "$@"; the path sits in single quotes, so spaces in it survive.
    write_file(folder_.file(name), "#!/bin/sh\nexec " + runner + " '" + program_path(name) + "' \"$@\"\n");
    // Executable, so that a PATH lookup finds and runs the script.
    chmod(folder_.file(name).c_str(), 0755);
  }
}

std::string ProgramsByPlainName::path_setting(const std::vector<std::string>& then) const {
  std::string setting = "PATH=" + folder_.path() + ":";
  for (const std::string& folder : then) setting += folder + ":";
  // The scripts' folder comes first, then the folders of then, then the tests' PATH or
  // /usr/bin:/bin: with then holding /x, the result is PATH=F:/x:P for the scripts' folder F and
  // the tests' PATH P.
  return setting + environment_or("PATH", "/usr/bin:/bin");
}

std::string source_path(const std::string& relative) { return std::string(TOOLSET_SOURCE_DIR) + "/" + relative; }

std::string shipped_example(const std::string& name) { return read_file(source_path("examples/" + name)); }

std::string assemble(const std::string& source, const std::string& hex, const RunOptions& options) {
  // pasmo runs in options.directory when that is set, so source and hex are names there; the
  // result is empty on success, else the reason with pasmo's standard error.
  RunResult assembled = run_command({"pasmo", "--nocase", "--hex", source, hex}, options);
  return assembled.status == 0 ? "" : "pasmo failed on " + source + ": " + assembled.err;
}

std::string assemble_or_take_shipped(const std::string& source, const std::string& hex, const RunOptions& options) {
  // Without pasmo, the shipped example of the same name as hex is written into options.directory
  // and source is not read, so that folder must be set and hex must name a shipped example.
  if (command_exists("pasmo")) return assemble(source, hex, options);
  write_file(options.directory + "/" + hex, shipped_example(hex));
  return "";
}

std::string make_example_hex(const std::string& target, RunOptions options) {
  // options is a copy, so setting and clearing output_file here leaves the caller's options alone.
  write_file(options.directory + "/hello.asm", shipped_example("hello.asm"));
  const std::string source = "hello_" + target + ".asm";
  options.output_file = options.directory + "/" + source;
  // sorn's standard output becomes the source: with target x, hello_x.asm, assembled below into
  // hello_x.hex.
  RunResult prepared = run_program("sorn", {"hello.asm", "-" + target}, options);
  if (prepared.status != 0) return "sorn -" + target + " failed: " + prepared.err;
  // Cleared so that pasmo's own output does not empty the source it is about to read.
  options.output_file.clear();
  return assemble_or_take_shipped(source, "hello_" + target + ".hex", options);
}

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  // Names of every entry, folders included, one level deep and sorted, so the order does not
  // depend on the file system.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> files_below(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Only regular files, at any depth, relative to the folder; empty folders leave no trace.
    if (entry.is_regular_file()) paths.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

FolderContents folder_contents(const std::string& folder) {
  FolderContents contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // A folder appears as its name with a trailing slash and no bytes; its contents are not read.
    if (entry.is_directory()) contents[name + "/"] = "";
    else contents[name] = read_file(entry.path().string());
  }
  return contents;
}

void make_folder_contents(const std::string& folder, const FolderContents& contents) {
  for (const auto& [name, bytes] : contents) {
    // The same form back: a name ending in / makes a folder, any other a file with its bytes; a
    // name inside a folder needs that folder made first, and no name may be empty.
    if (name.back() == '/') std::filesystem::create_directory(folder + "/" + name);
    else write_file(folder + "/" + name, bytes);
  }
}

std::string program_bytes(std::size_t length) {
  std::string bytes;
  // Byte i is i*7+1 cut to eight bits: 1, 8, 15 and so on, 253 at i = 36, then 4 at i = 37.
  for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(i * 7 + 1);
  return bytes;
}

// The word low byte first, as the Z80 keeps it.
static std::string little_endian(std::uint16_t word) {
  return {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
}

std::string bload_header(std::uint16_t load_address, std::uint16_t load_size, std::uint16_t run_address) {
  // Seven bytes: 0xFE, then the load address, the size and the run address, each low byte first,
  // so a load address of 0x1234 gives 34H 12H.
  return "\xFE" + little_endian(load_address) + little_endian(load_size) + little_endian(run_address);
}

// The bytes in upper-case hexadecimal, two digits each.
static std::string hex_digits(std::string_view bytes) {
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string digits;
  // Each byte gives its high digit first, so 0x0A becomes 0A; unsigned char keeps bytes from 80H
  // up out of negative shifts.
  for (unsigned char byte : bytes) digits += {DIGITS[byte >> 4], DIGITS[byte & 0xF]};
  return digits;
}

std::string intel_hex_line(std::string_view digits) {
  unsigned sum = 0;
  // The checksum makes all the line's bytes, itself included, add up to 0 modulo 256: for 00000001
  // the sum is 1 and the checksum FF. A sum of 0 gives 0x100, cut to the byte 00; an odd last
  // digit is left out of the sum.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    sum += std::stoul(std::string(digits.substr(i, 2)), nullptr, 16);
  return ":" + std::string(digits) + hex_digits(std::string(1, static_cast<char>(0x100 - (sum & 0xFF)))) + "\n";
}

std::string intel_hex_record(unsigned address, std::string_view data, unsigned type) {
  // The record's head: byte count, address high byte then low byte, record type; data must hold at
  // most 255 bytes, and the address is taken modulo 65536.
  const char head[] = {static_cast<char>(data.size()), static_cast<char>(address >> 8), static_cast<char>(address),
      static_cast<char>(type)};
  return intel_hex_line(hex_digits(std::string_view(head, sizeof head)) + hex_digits(data));
}

std::string intel_hex_file(unsigned first_address, std::string_view bytes) {
  std::string text;
  for (std::size_t offset = 0; offset < bytes.size(); offset += 16) {
    // Sixteen data bytes per record: 20 bytes from 0x100 make records at 0x100 (16 bytes) and
    // 0x110 (4 bytes); no bytes give only the end-of-file record.
    text += intel_hex_record(first_address + static_cast<unsigned>(offset), bytes.substr(offset, 16));
  }
  return text + INTEL_HEX_END_OF_FILE;
}

std::string identifier_of(std::string_view text, std::size_t max_length) {
  std::string identifier;
  bool separated = false;
  for (char c : text) {
    bool ascii_alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ascii_alphanumeric) {
      // A run of other characters becomes one underscore, and only between alphanumerics: "Hello,
      // world!" gives Hello_world.
      separated = !identifier.empty();
      continue;
    }
    // The check counts the pending underscore, so the identifier stops before a character and its
    // underscore would pass max_length, never ending in an underscore.
    if (identifier.size() + separated + 1 > max_length) break;
    if (separated) identifier += '_';
    identifier += c;
    separated = false;
  }
  return identifier;
}

std::string case_name(std::string_view text) { return identifier_of(text); }

std::string case_name(const std::vector<int>& numbers) {
  std::string name;
  // {1, 20, 3} gives 1_20_3; no numbers give an empty name.
  for (int number : numbers) name += (name.empty() ? "" : "_") + std::to_string(number);
  return name;
}

std::string why_no_access_lists() {
  if (testing_windows_build()) return "POSIX access control lists and extended attributes are not Windows'";
  if (!command_exists("setfacl") || !command_exists("getfacl")) {
    return "setfacl and getfacl are missing: install the Debian package acl";
  }
  if (!command_exists("setfattr") || !command_exists("getfattr")) {
    return "setfattr and getfattr are missing: install the Debian package attr";
  }
  return "";
}

std::string run_successfully(const std::vector<std::string>& words) {
  RunResult result = run_command(words);
  if (result.status == 0) return "";
  std::string command;
  // Each word is followed by a space, so the reason reads "chattr +i f fails here: " and then the
  // error output.
  for (const std::string& word : words) command += word + " ";
  return command + "fails here: " + result.err;
}

std::string access_list_and_attributes(const std::string& path) {
  // getfacl -n prints numeric ids, so the text does not depend on the system's user names;
  // getfattr -d adds the extended attributes after it.
  return run_command({"getfacl", "-n", path}).out + run_command({"getfattr", "-d", path}).out;
}

// why_not_ is empty exactly when chattr accepted +flag on the path.
AttributeFlag::AttributeFlag(const std::string& path, const std::string& flag) : path_(path), flag_(flag) {
  if (testing_windows_build()) {
    why_not_ = "append-only and immutable flags are Linux's";
  } else if (!command_exists("chattr")) {
    why_not_ = "chattr is missing: install the Debian package e2fsprogs";
  } else if (RunResult result = run_command({"chattr", "+" + flag, path}); result.status != 0) {
    why_not_ = "chattr +" + flag + " is refused here: " + result.err;
  }
}

AttributeFlag::~AttributeFlag() {
  // Only a flag that was set is taken off, so the file can again be changed and removed with its
  // folder.
  if (why_not_.empty()) run_command({"chattr", "-" + flag_, path_});
}
