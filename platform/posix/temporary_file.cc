#include "temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>  // renameat
#include <cstring>
#include <ctime>

#include "primitives.h"
#include "run_control.h"

namespace toolset::platform {

namespace {

// ---- The signals that would leave a named temporary file behind ----

// The temporary file a signal must remove before the process ends, or none, and its folder: a
// signal handler reaches nothing but static storage.
const char* volatile temporary_to_remove = nullptr;
volatile int temporary_folder = -1;
// The actions the signals had, put back once the temporary file is gone, a call later.
struct sigaction saved_actions[NSIG];
bool caught[NSIG];

// Signals whose default action does not end the process, and those no handler can catch.
bool is_left_alone(int signal_number) {
  switch (signal_number) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH: return true;
    default: return false;
  }
}

// Removes the temporary file and ends the process as the signal would have ended it. Only
// async-signal-safe calls.
void remove_temporary_and_end(int signal_number) {
  if (const char* name = temporary_to_remove) unlinkat(temporary_folder, name, 0);
  system_end_as_signalled(signal_number);
}

// Catches every signal that would end the process, but not one that is ignored (the program's
// parent meant it to go on, or the program itself ignores it). One call each sets the handler
// and learns the action it replaces; an ignored one is put back at once. Signals are held back
// meanwhile (hold_signals), so that none comes in between.
void catch_ending_signals() {
  struct sigaction action = {};
  action.sa_handler = remove_temporary_and_end;
  sigfillset(&action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction& saved = saved_actions[signal_number];
    caught[signal_number] = !is_left_alone(signal_number) && sigaction(signal_number, &action, &saved) == 0;
    if (caught[signal_number] && saved.sa_handler == SIG_IGN) {
      sigaction(signal_number, &saved, nullptr);
      caught[signal_number] = false;
    }
  }
}

void restore_signal_actions() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (caught[signal_number]) sigaction(signal_number, &saved_actions[signal_number], nullptr);
  }
}

// Signals are held back while a temporary name comes and goes, so that none finds it half made.
void hold_signals(sigset_t& previous) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
}

void release_signals(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }

// ---- Temporary names ----

constexpr int TEMPORARY_NAME_ATTEMPTS = 100;

// A name for the temporary file that no other file is likely to have: ".tov" and six letters
// or digits drawn from the clock, the process and the attempt.
void name_temporary(char* name, unsigned attempt) {
  static const char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t value = static_cast<std::uint64_t>(now.tv_nsec) ^ static_cast<std::uint64_t>(now.tv_sec) << 32 ^
                        static_cast<std::uint64_t>(getpid()) << 12 ^ attempt;
  value *= 0x9E3779B97F4A7C15u;  // spreads every bit of the mixture over the digits taken
  std::memcpy(name, ".tov", 4);
  for (int place = 4; place < 10; ++place, value /= sizeof characters - 1) {
    name[place] = characters[value % (sizeof characters - 1)];
  }
  name[10] = '\0';
}

// A way to take the temporary name in file.temporary_path: the result, at least 0, or -1 with
// errno set (EEXIST where another file has the name).
using NameTaker = int (*)(const OutputFile& file, mode_t permissions);

// Takes a temporary name that no other file has, trying another while the one tried is taken:
// the taker's result.
int take_free_name(OutputFile& file, NameTaker take, mode_t permissions) {
  int result = -1;
  for (unsigned attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
    name_temporary(file.temporary_path, attempt);
    result = take(file, permissions);
    if (result >= 0 || errno != EEXIST) break;
  }
  return result;
}

// Creates a new file under the name, never one that stands there: its handle.
int create_under_name(const OutputFile& file, mode_t permissions) {
  return openat(file.folder, file.temporary_path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
}

// The path under which the system's folder of handles leads to the open file: /proc/self/fd/N.
using HandlePath = char[32];

void path_of_handle(HandlePath& path, int handle) {
  char digits[16];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + handle % 10);
    handle /= 10;
  } while (handle > 0);
  std::strcpy(path, "/proc/self/fd/");
  char* end = path + std::strlen(path);
  while (count > 0) *end++ = digits[--count];
  *end = '\0';
}

// Gives the open unnamed file the name, through the folder of handles: 0.
int link_under_name(const OutputFile& file, mode_t /*permissions*/) {
  HandlePath path;
  path_of_handle(path, file.handle);
  return linkat(AT_FDCWD, path, file.folder, file.temporary_path, AT_SYMLINK_FOLLOW);
}

// An unnamed file in the output's folder, where the file system makes them and the folder of
// handles (/proc) is there to name it later: its handle, or -1 with errno set, EOPNOTSUPP where
// there is no way to one.
int make_unnamed(const OutputFile& file, mode_t permissions) {
  int handle = openat(file.folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, permissions);
  if (handle < 0) return -1;
  HandlePath path;
  path_of_handle(path, handle);
  if (access(path, F_OK) == 0) return handle;
  close(handle);
  errno = EOPNOTSUPP;
  return -1;
}

// Whether the error of an unnamed file tells that the system makes none there: a file system
// without them (EOPNOTSUPP), or a kernel that knows no O_TMPFILE and takes it for a folder.
bool makes_no_unnamed_files(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// The attempt that made the handle, or failed with errno.
Attempt attempt_of(int handle) {
  if (handle >= 0) return Attempt::DONE;
  return errno == EACCES || errno == EROFS ? Attempt::REFUSED : Attempt::FAILED;
}

int rename_into_place(const OutputFile& file) {
  return renameat(file.folder, file.temporary_path, file.folder, file.final_path);
}

// Names the complete unnamed file under a free temporary name, closes it and renames it over the
// final name, signals held throughout: nothing outside this process sees the file before it is
// complete, and only SIGKILL between the naming and the rename leaves it under its temporary
// name. A file not kept goes with its handle.
int end_unnamed(OutputFile& file, bool keep) {
  if (!keep) {
    close_handle(file.handle);
    return -1;
  }
  sigset_t previous;
  hold_signals(previous);
  bool named = take_free_name(file, link_under_name, 0) == 0;
  bool stored = system_close(file.handle) == 0 && named && rename_into_place(file) == 0;
  file.handle = -1;
  if (named && !stored) unlinkat(file.folder, file.temporary_path, 0);
  release_signals(previous);
  return stored ? 0 : -1;
}

// Closes the named file and renames it over the final name, or removes it; signals take their
// own course again.
int end_named(OutputFile& file, bool keep) {
  bool stored = system_close(file.handle) == 0 && keep;
  file.handle = -1;
  sigset_t previous;
  hold_signals(previous);
  stored = stored && rename_into_place(file) == 0;
  if (!stored) unlinkat(file.folder, file.temporary_path, 0);
  temporary_to_remove = nullptr;
  restore_signal_actions();
  release_signals(previous);
  return stored ? 0 : -1;
}

}  // namespace

Attempt make_named_temporary(OutputFile& file, mode_t permissions) {
  file.unnamed = false;
  sigset_t previous;
  hold_signals(previous);
  catch_ending_signals();
  file.handle = take_free_name(file, create_under_name, permissions);
  int error = errno;
  if (file.handle >= 0) {
    temporary_folder = file.folder;
    temporary_to_remove = file.temporary_path;
  } else {
    restore_signal_actions();
  }
  release_signals(previous);
  errno = error;
  return attempt_of(file.handle);
}

Attempt make_temporary(OutputFile& file, mode_t permissions) {
  file.handle = make_unnamed(file, permissions);
  file.unnamed = file.handle >= 0;
  if (file.unnamed || !makes_no_unnamed_files(errno)) return attempt_of(file.handle);
  return make_named_temporary(file, permissions);
}

int end_temporary(OutputFile& file, bool keep) {
  return file.unnamed ? end_unnamed(file, keep) : end_named(file, keep);
}

}  // namespace toolset::platform
