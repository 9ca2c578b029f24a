#include "run_control.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "system_io.h"

namespace toolset::platform {

static_assert(sizeof(termios) <= sizeof(InputMode::settings), "a terminal's mode fits its record");
static_assert(alignof(termios) <= alignof(InputMode), "a terminal's mode fits its record");

unsigned long long system_milliseconds() {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned long long>(now.tv_sec) * 1000 + static_cast<unsigned long long>(now.tv_nsec) / 1000000;
}

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signal that came, which the handler records: a handler reaches nothing but static
// storage.
volatile std::sig_atomic_t stop_signal = 0;

void record_stop_signal(int signal_number) { stop_signal = signal_number; }

void stop_signal_set(sigset_t& set) {
  sigemptyset(&set);
  for (int signal_number : STOP_SIGNALS) sigaddset(&set, signal_number);
}

}  // namespace

void system_record_stop_signals() {
  struct sigaction action = {};
  action.sa_handler = record_stop_signal;
  sigfillset(&action.sa_mask);
  for (int signal_number : STOP_SIGNALS) {
    struct sigaction previous = {};
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

int system_stop_signal() { return stop_signal; }

const char* system_signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

void system_end_as_signalled(int signal_number) {
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigaction(signal_number, &default_action, nullptr);
  sigset_t this_signal;
  sigemptyset(&this_signal);
  sigaddset(&this_signal, signal_number);
  sigprocmask(SIG_UNBLOCK, &this_signal, nullptr);
  raise(signal_number);
}

// The stop signals are held back from the check to the wait, which lets them in as it begins
// (ppoll): one that comes in between ends the wait instead of finding the process not yet
// waiting.
long system_read_input(void* bytes, std::size_t length) {
  sigset_t stops, previous;
  stop_signal_set(stops);
  sigprocmask(SIG_BLOCK, &stops, &previous);
  pollfd input = {STANDARD_INPUT_HANDLE, POLLIN, 0};
  while (stop_signal == 0 && ppoll(&input, 1, nullptr, &previous) < 0 && errno == EINTR) {}
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (stop_signal != 0) return READ_STOPPED;
  return system_read(STANDARD_INPUT_HANDLE, bytes, length);
}

bool system_input_waiting() {
  pollfd input = {STANDARD_INPUT_HANDLE, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

// A program in the background of its terminal (started with &) leaves the mode alone: a change
// would stop it (SIGTTOU), and the keys are not its own to read.
void system_input_keys_one_by_one(InputMode& saved) {
  saved.changed = false;
  pid_t foreground = tcgetpgrp(STANDARD_INPUT_HANDLE);
  if (foreground != -1 && foreground != getpgrp()) return;
  termios mode;
  if (tcgetattr(STANDARD_INPUT_HANDLE, &mode) != 0) return;
  std::memcpy(saved.settings, &mode, sizeof mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  saved.changed = tcsetattr(STANDARD_INPUT_HANDLE, TCSANOW, &mode) == 0;
}

void system_input_restore(const InputMode& saved) {
  if (!saved.changed) return;
  termios mode;
  std::memcpy(&mode, saved.settings, sizeof mode);
  tcsetattr(STANDARD_INPUT_HANDLE, TCSANOW, &mode);
}

}  // namespace toolset::platform
