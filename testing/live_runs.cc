/*
 * Runs a program in a child process whose standard input and output are pipes, or one
 * pseudo-terminal that the child takes as its controlling terminal, with standard error on its own
 * pipe unless it joins output. The test reads through read_some, which polls with a timeout so no
 * read blocks, and appends into out_ and err_. Output read by read_output_until stays in out_, so
 * finish returns it too. finish drains the pipes while it waits, kills the child at the deadline
 * and caches the result; the destructor kills a child that finish never reaped.
 */
#include "live_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// Setting -1 makes a second close of the same member do nothing, as when the destructor follows
// close_input.
void close_handle(int& handle) {
  if (handle >= 0) close(handle);
  handle = -1;
}

// Reads what the handle holds into the text, waiting at most the milliseconds for it: the count
// read, 0 when nothing came in time, -1 once it has ended (a pseudo-terminal ends with EIO once
// the program has closed its side).
long read_some(int handle, std::string& text, int milliseconds) {
  pollfd ready = {handle, POLLIN, 0};
  int count = poll(&ready, 1, milliseconds);
  // A poll interrupted by a signal counts as nothing yet, not as the end.
  if (count <= 0) return count == 0 || errno == EINTR ? 0 : -1;
  char chunk[4096];
  ssize_t length = read(handle, chunk, sizeof chunk);
  if (length < 0 && errno == EINTR) return 0;
  // A read of 0 is end of file on a pipe.
  if (length <= 0) return -1;
  text.append(chunk, static_cast<std::size_t>(length));
  return static_cast<long>(length);
}

// Reads what the handle holds until nothing more comes at once.
void read_what_is_left(int handle, std::string& text) {
  if (handle < 0) return;
  // A zero timeout stops at the first poll that finds nothing ready, or at the end.
  while (read_some(handle, text, 0) > 0) {}
}

[[noreturn]] void run_child(
    const std::vector<std::string>& words, const LiveOptions& options, int in, int out, int err, bool terminal) {
  // setsid gives the child a new session with no terminal, so TIOCSCTTY can make the terminal
  // side, in, its controlling terminal.
  if (terminal) {
    setsid();
    ioctl(in, TIOCSCTTY, 0);
  }
  dup2(in, 0);
  dup2(out, 1);
  dup2(options.error_joins_output ? out : err, 2);
  // The test ignores SIGPIPE, and an ignored signal stays ignored across exec, so the default is
  // restored here.
  signal(SIGPIPE, SIG_DFL);
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

LiveRun::LiveRun(const std::vector<std::string>& words, const LiveOptions& options) {
  int in[2], out[2], err[2];
  if (options.terminal) {
    if (openpty(&input_, &terminal_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    output_ = dup(input_);
    // Both slots hold the terminal side, so run_child puts it on standard input and standard
    // output.
    in[0] = out[1] = terminal_;
    // Read before the fork, so it is the mode the program starts with.
    mode_at_start_ = terminal_mode();
  } else {
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    input_ = in[1];
    output_ = out[0];
  }
  if (pipe(err) != 0) throw std::runtime_error("pipe failed");
  error_ = err[0];
  // A write to a program that closed its input then fails in write_input and throws, instead of
  // killing the test.
  signal(SIGPIPE, SIG_IGN);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(input_), close(output_), close(error_);
    run_child(words, options, in[0], out[1], err[1], options.terminal);
  }
  // Without this close, the error pipe would never report its end while the test holds its write
  // end.
  close(err[1]);
  if (!options.terminal) close(in[0]), close(out[1]);
  // When error joins output, err_ stays empty and finish skips error_ (-1).
  if (options.error_joins_output) close_handle(error_);
}

LiveRun::~LiveRun() {
  if (!ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_ == output_) input_ = -1;
  close_handle(input_);
  close_handle(output_);
  close_handle(error_);
  close_handle(terminal_);
}

void LiveRun::write_input(const std::string& bytes) {
  if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("the program's input took not all bytes");
  }
}

void LiveRun::close_input() { close_handle(input_); }

std::string LiveRun::read_output_until(const std::string& text, int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  // Text already in out_ ends the loop before any read.
  while (out_.find(text) == std::string::npos && Clock::now() < deadline) {
    if (read_some(output_, out_, 50) < 0) break;
  }
  return out_;
}

void LiveRun::send_signal(int signal_number) { kill(pid_, signal_number); }

std::string LiveRun::terminal_mode() const {
  termios mode;
  if (terminal_ < 0 || tcgetattr(terminal_, &mode) != 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%x:%x:%x:%x", static_cast<unsigned>(mode.c_iflag),
      static_cast<unsigned>(mode.c_oflag), static_cast<unsigned>(mode.c_cflag), static_cast<unsigned>(mode.c_lflag));
  std::string result = text;
  for (cc_t character : mode.c_cc) {
    std::snprintf(text, sizeof text, ":%x", static_cast<unsigned>(character));
    result += text;
  }
  return result;
}

RunResult LiveRun::finish(int seconds) {
  if (ended_) return result_;
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  bool waited = false;
  // A stream that has ended is not polled again.
  bool output_open = output_ >= 0, error_open = error_ >= 0;
  while (!waited && Clock::now() < deadline) {
    // Read meanwhile, so that a program that writes much never waits on a full pipe.
    if (output_open) output_open = read_some(output_, out_, 10) >= 0;
    if (error_open) error_open = read_some(error_, err_, 10) >= 0;
    // Once both streams have ended, this pause keeps the loop from spinning while the child exits.
    if (!output_open && !error_open) usleep(10000);
    waited = waitpid(pid_, &status, WNOHANG) == pid_;
  }
  if (!waited) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  // Drains what the child wrote before it ended but was not yet read.
  read_what_is_left(output_, out_);
  read_what_is_left(error_, err_);
  ended_ = true;
  result_.out = out_;
  result_.err = err_;
  // A child killed at the deadline gives status -1 and signal 9 (SIGKILL); one that exited gives
  // signal 0.
  result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result_;
}
