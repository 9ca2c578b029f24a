#include "running_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "files_and_folders.h"

namespace {

// The command line: the runner's words (if any), then the program and its arguments.
std::vector<std::string> command_line(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return through_runner(command);
}

// Changes to the folder; where its path is longer than the system takes at once, one name at a
// time.
int change_directory(const std::string& path) {
  if (chdir(path.c_str()) == 0) return 0;
  if (errno != ENAMETOOLONG) return -1;
  std::size_t start = 0;
  if (path[0] == '/') {
    if (chdir("/") != 0) return -1;
    start = 1;
  }
  while (start < path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start && chdir(path.substr(start, end - start).c_str()) != 0) return -1;
    start = end + 1;
  }
  return 0;
}

// Every signal with its default action and none blocked, as a shell starts a program in the
// foreground: whatever the tests were started with (nohup and a script's & ignore SIGINT and
// SIGHUP), and whatever they do themselves (they ignore SIGPIPE), is not the program's.
void start_with_default_signal_actions() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number != SIGKILL && signal_number != SIGSTOP) signal(signal_number, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void run_child(
    const std::vector<std::string>& words, const RunOptions& options, int in, int out, int err) {
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  for (const std::string& setting : options.environment) {
    std::size_t equals = setting.find('=');
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
  }
  for (int handle : options.closed_handles) close(handle);
  start_with_default_signal_actions();
  for (int signal_number : options.ignored_signals) signal(signal_number, SIG_IGN);
  if (!options.directory.empty() && change_directory(options.directory) != 0) _exit(126);
  if (options.file_size_limit >= 0) {
    if (options.file_size_signal_ignored) signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Feeds the input and collects both outputs until the child closes them.
void exchange(int in, const std::string& input, int out, int err, RunResult& result) {
  std::size_t fed = 0;
  if (input.empty()) close(in), in = -1;
  char chunk[65536];
  while (in >= 0 || out >= 0 || err >= 0) {
    pollfd fds[3] = {{in, POLLOUT, 0}, {out, POLLIN, 0}, {err, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    if (in >= 0 && fds[0].revents) {
      ssize_t n = write(in, input.data() + fed, input.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      if (n <= 0 || fed == input.size()) close(in), in = -1;
    }
    for (int i = 1; i < 3; ++i) {
      int& fd = i == 1 ? out : err;
      if (fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      // A pseudo-terminal ends with EIO once the program has closed its side.
      if (n > 0) (i == 1 ? result.out : result.err).append(chunk, static_cast<std::size_t>(n));
      else close(fd), fd = -1;
    }
  }
}

// A temporary folder that every user may enter.
class FolderOpenToAll : public TemporaryFolder {
 public:
  FolderOpenToAll() { chmod(path().c_str(), 0755); }
};

// A pipe, or a pseudo-terminal in raw mode: [0] the end to read, [1] the program's end.
void open_channel(int ends[2], bool terminal) {
  if (!terminal) {
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    return;
  }
  // Wide enough that a console which wraps long lines (wine's) leaves every line whole.
  winsize size = {50, 2000, 0, 0};
  if (openpty(&ends[0], &ends[1], nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  termios settings;
  tcgetattr(ends[1], &settings);
  cfmakeraw(&settings);
  tcsetattr(ends[1], TCSANOW, &settings);
}

// A file opened as a shell opens it for > (or >> when appended to, < when read only).
int open_redirection(const std::string& path, bool append, bool read_only) {
  int flags = read_only ? O_RDONLY : O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
  int handle = open(path.c_str(), flags, 0644);
  if (handle < 0) throw std::runtime_error("cannot open " + path);
  return handle;
}

// Closes the reading end of a pipe, so that the program meets a broken pipe.
void break_pipe(int ends[2]) {
  close(ends[0]);
  ends[0] = -1;
}

// Writes into the pipe until it holds no more: the number of bytes written.
std::size_t fill_pipe(int end) {
  int flags = fcntl(end, F_GETFL);
  fcntl(end, F_SETFL, flags | O_NONBLOCK);
  const char block[4096] = {};
  std::size_t filled = 0;
  // Whole blocks first, then single bytes into what the last block did not fit.
  for (std::size_t size : {sizeof block, std::size_t{1}}) {
    for (ssize_t written; (written = write(end, block, size)) > 0;) filled += static_cast<std::size_t>(written);
  }
  fcntl(end, F_SETFL, flags);
  return filled;
}

// Whether the child ends within the time, its status in *status.
bool ended_within(pid_t child, int seconds, int* status) {
  for (int waited = 0; waited < seconds * 20; ++waited) {
    if (waitpid(child, status, WNOHANG) == child) return true;
    usleep(50000);
  }
  return false;
}

}  // namespace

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
  if (run_command({"test", "-x", folder.path()}, options).status != 0) {
    return "user " + std::to_string(ORDINARY_USER) + " may not enter the folders for temporary files (TMPDIR, or " +
           "/tmp), where runs as that user keep their copy of the program";
  }
  return "";
}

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

std::string copy_program(const std::string& name, const std::string& folder) {
  const std::string copy = folder + "/" + std::filesystem::path(program_path(name)).filename().string();
  std::filesystem::copy_file(program_path(name), copy);
  chmod(copy.c_str(), 0755);
  return copy;
}

RunResult run_program(const std::string& name, const std::vector<std::string>& arguments, const RunOptions& options) {
  if (!options.ordinary_user) return run_command(command_line(program_path(name), arguments), options);
  FolderOpenToAll folder;
  return run_command(command_line(copy_program(name, folder.path()), arguments), options);
}

std::string strace_unavailable_reason() {
  if (testing_windows_build()) return "strace traces this system's programs, not the Windows build";
  if (!command_exists("strace")) return "strace is not installed (Debian package strace)";
  if (run_command({"strace", "-o", "/dev/null", "true"}).status != 0) return "strace may not trace processes here";
  return "";
}

RunResult run_program_under_strace(const std::vector<std::string>& strace_options, const std::string& name,
    const std::vector<std::string>& arguments, const RunOptions& options) {
  // LeakSanitizer cannot run in a traced process (the sanitize preset): its check is left out.
  std::string sanitizer_options = environment_or("ASAN_OPTIONS", "");
  if (!sanitizer_options.empty()) sanitizer_options += ":";
  std::vector<std::string> words = {
      "strace", "-o", "/dev/null", "-E", "ASAN_OPTIONS=" + sanitizer_options + "detect_leaks=0"};
  words.insert(words.end(), strace_options.begin(), strace_options.end());
  words.push_back(program_path(name));
  words.insert(words.end(), arguments.begin(), arguments.end());
  return run_command(words, options);
}

RunResult run_command(const std::vector<std::string>& words, const RunOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
  open_channel(out_pipe, options.output_terminal);
  open_channel(err_pipe, options.error_terminal);
  if (options.output_pipe_broken) break_pipe(out_pipe);
  if (options.error_pipe_broken) break_pipe(err_pipe);
  int out_target = out_pipe[1];
  if (!options.output_file.empty())
    out_target = open_redirection(options.output_file, options.append_output, options.output_read_only);
  int err_target = err_pipe[1];
  if (!options.error_file.empty())
    err_target = open_redirection(options.error_file, options.append_error, options.error_read_only);
  if (options.error_joins_output) err_target = out_target;
  std::vector<std::string> command = words;
  if (options.ordinary_user) {
    const std::string id = std::to_string(ORDINARY_USER);
    command.insert(command.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  }
  std::size_t filling = options.while_error_write_waits ? fill_pipe(err_pipe[1]) : 0;
  signal(SIGPIPE, SIG_IGN);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(in_pipe[1]), close(out_pipe[0]), close(err_pipe[0]);
    run_child(command, options, in_pipe[0], out_target, err_target);
  }
  close(in_pipe[0]), close(out_pipe[1]), close(err_pipe[1]);
  if (out_target != out_pipe[1]) close(out_target);
  if (err_target != err_pipe[1] && err_target != out_target) close(err_target);
  int status = 0;
  bool ended = false;
  if (options.while_error_write_waits) {
    options.while_error_write_waits(child);
    ended = ended_within(child, 30, &status);
  }
  RunResult result;
  exchange(in_pipe[1], options.input, out_pipe[0], err_pipe[0], result);
  result.err.erase(0, filling);
  while (!ended && waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

bool command_exists(const std::string& name) {
  std::istringstream path(environment_or("PATH", ""));
  for (std::string folder; std::getline(path, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<std::string> printed_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream text(output);
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}
