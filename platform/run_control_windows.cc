#include "run_control.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <csignal>
#include <cstring>

#include "system_io.h"

namespace toolset::platform {

static_assert(sizeof(DWORD) <= sizeof(InputMode::settings), "a console's mode fits its record");

unsigned long long system_milliseconds() { return GetTickCount64(); }

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGBREAK};

// The stop signal that came, which the handler records: a handler reaches nothing but static
// storage.
volatile std::sig_atomic_t stop_signal = 0;

// The C run-time puts the default action back before it calls a handler: it is set again.
void record_stop_signal(int signal_number) {
  stop_signal = signal_number;
  std::signal(signal_number, record_stop_signal);
}

}  // namespace

void system_record_stop_signals() {
  for (int signal_number : STOP_SIGNALS) {
    if (std::signal(signal_number, record_stop_signal) == SIG_IGN) std::signal(signal_number, SIG_IGN);
  }
}

int system_stop_signal() { return stop_signal; }

const char* system_signal_name(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGBREAK: return "SIGBREAK";
    default: return "a signal";
  }
}

void system_end_as_signalled(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// A console's Ctrl+C reaches the handler on a thread of its own while the read waits; the read
// is not ended by it, and the stop is seen after it.
long system_read_input(void* bytes, std::size_t length) {
  if (stop_signal != 0) return READ_STOPPED;
  long count = system_read(STANDARD_INPUT_HANDLE, bytes, length);
  return stop_signal != 0 ? READ_STOPPED : count;
}

bool system_input_waiting() { return WaitForSingleObject(GetStdHandle(STD_INPUT_HANDLE), 0) == WAIT_OBJECT_0; }

void system_input_keys_one_by_one(InputMode& saved) {
  saved.changed = false;
  HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return;
  std::memcpy(saved.settings, &mode, sizeof mode);
  saved.changed = SetConsoleMode(console, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) != 0;
}

void system_input_restore(const InputMode& saved) {
  if (!saved.changed) return;
  DWORD mode = 0;
  std::memcpy(&mode, saved.settings, sizeof mode);
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), mode);
}

}  // namespace toolset::platform
