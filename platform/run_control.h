// What a program that runs for a while and talks to its user needs of the system: a clock that
// only goes forward, the signals that ask it to stop, and standard input as a keyboard (whether
// a key waits, a wait for keys that such a signal ends, and a terminal's mode for keys typed one
// at a time). One implementation per platform.
#pragma once

#include <cstddef>

namespace toolset::platform {

// Milliseconds from an unspecified start, never going back.
unsigned long long system_milliseconds();

// ---- The signals that ask the program to stop ----

// From now on the signals that ask a program to stop (SIGINT, SIGTERM and SIGHUP; on Windows
// SIGINT, SIGTERM and SIGBREAK) are recorded instead of ending the process, but for one that the
// program started with ignored (nohup), which stays ignored.
void system_record_stop_signals();

// The number of the last such signal recorded, or 0.
int system_stop_signal();

// The signal's name as the system's headers name it ("SIGINT").
const char* system_signal_name(int signal_number);

// Ends the process as the signal ends a program that does not catch it: its default action.
// Returns only where that does not end the process. Safe in a signal handler.
void system_end_as_signalled(int signal_number);

// ---- Standard input as a keyboard ----

// What system_read_input returns when a stop signal came before or while it waited.
constexpr long READ_STOPPED = -2;

// Reads at most length bytes of standard input, waiting for at least one: the count read, 0 at
// its end, -1 on failure, or READ_STOPPED when a recorded stop signal ended the wait (or had
// come before it).
long system_read_input(void* bytes, std::size_t length);

// Whether standard input has a byte to read (or its end to tell) at once, without waiting.
bool system_input_waiting();

// A terminal's mode as it was before the program changed it, to be put back.
struct InputMode {
  alignas(16) unsigned char settings[128];  // the system's record of the mode, as it was
  bool changed;                             // whether the program changed the mode
};

// Where standard input is a terminal, puts it in the mode of a keyboard: each key can be read
// as soon as it is typed, without Enter, and nothing typed is echoed; the keys that send
// signals (Ctrl+C) still send them. The mode it had is kept in `saved`, changed only when it was
// changed. Nothing is done elsewhere, nor by a program in the background of its terminal.
void system_input_keys_one_by_one(InputMode& saved);

// Puts back the mode that system_input_keys_one_by_one changed, if it changed it.
void system_input_restore(const InputMode& saved);

}  // namespace toolset::platform
