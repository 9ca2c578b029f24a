#include "run_control.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "files_and_folders.h"
#include "system_io.h"

using namespace toolset::platform;

namespace {

// Each test that changes the process's signals or standard input does it in a child of its own
// (a death test), which ends with status 0 when every check in it held, else with the number of
// the first that failed.
void check_in_child(int number, bool condition) {
  if (!condition) std::_Exit(number);
}

TEST(Clock, NeverGoesBackAndCountsMilliseconds) {
  unsigned long long first = system_milliseconds();
  usleep(30000);
  unsigned long long second = system_milliseconds();
  EXPECT_GE(second, first + 20);
  EXPECT_GE(system_milliseconds(), second);
}

// Standard input from a pipe whose writing end is returned.
int input_from_pipe() {
  int ends[2];
  if (pipe(ends) != 0) std::_Exit(90);
  dup2(ends[0], STANDARD_INPUT_HANDLE);
  close(ends[0]);
  return ends[1];
}

// A recorded signal leaves the process running and is there to be asked; the read of a key does
// not wait once one has come.
TEST(StopSignalsDeathTest, AreRecordedAndEndTheWaitForAKey) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          int writer = input_from_pipe();
          system_record_stop_signals();
          check_in_child(1, system_stop_signal() == 0);
          raise(signal_number);
          check_in_child(2, system_stop_signal() == signal_number);
          char key;
          check_in_child(3, system_read_input(&key, 1) == READ_STOPPED);
          close(writer);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << system_signal_name(signal_number);
  }
}

// A signal that comes while the read waits ends the wait; another process sends it, as a user's
// Ctrl+C or a job's end does.
TEST(StopSignalsDeathTest, EndAWaitThatHasBegun) {
  EXPECT_EXIT(
      {
        int writer = input_from_pipe();
        system_record_stop_signals();
        pid_t parent = getpid();
        if (fork() == 0) {
          usleep(100000);
          kill(parent, SIGTERM);
          std::_Exit(0);
        }
        char key;
        check_in_child(1, system_read_input(&key, 1) == READ_STOPPED);
        check_in_child(2, system_stop_signal() == SIGTERM);
        close(writer);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A signal the program started with ignored (nohup) stays ignored and is not recorded.
TEST(StopSignalsDeathTest, LeaveAnIgnoredSignalIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        system_record_stop_signals();
        raise(SIGHUP);
        check_in_child(1, system_stop_signal() == 0);
        raise(SIGINT);
        check_in_child(2, system_stop_signal() == SIGINT);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Once recorded, the signal ends the process as it ends a program that does not catch it.
TEST(StopSignalsDeathTest, EndTheProcessAsTheSignalDoes) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          system_record_stop_signals();
          raise(signal_number);
          system_end_as_signalled(system_stop_signal());
          std::_Exit(1);
        },
        ::testing::KilledBySignal(signal_number), "")
        << system_signal_name(signal_number);
  }
}

TEST(StopSignals, AreNamedAsTheSystemNamesThem) {
  EXPECT_STREQ(system_signal_name(SIGINT), "SIGINT");
  EXPECT_STREQ(system_signal_name(SIGTERM), "SIGTERM");
  EXPECT_STREQ(system_signal_name(SIGHUP), "SIGHUP");
}

// A key waits once a byte has come, and so does the end of the input; the read takes what came.
TEST(InputDeathTest, AKeyWaitsOnceItHasCome) {
  EXPECT_EXIT(
      {
        int writer = input_from_pipe();
        check_in_child(1, !system_input_waiting());
        check_in_child(2, write(writer, "ab", 2) == 2);
        check_in_child(3, system_input_waiting());
        char keys[4];
        check_in_child(4, system_read_input(keys, sizeof keys) == 2 && keys[0] == 'a' && keys[1] == 'b');
        check_in_child(5, !system_input_waiting());
        close(writer);
        check_in_child(6, system_input_waiting());
        check_in_child(7, system_read_input(keys, sizeof keys) == 0);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

bool same_mode(const termios& one, const termios& other) {
  return one.c_iflag == other.c_iflag && one.c_oflag == other.c_oflag && one.c_cflag == other.c_cflag &&
         one.c_lflag == other.c_lflag && std::memcmp(one.c_cc, other.c_cc, sizeof one.c_cc) == 0;
}

// On a terminal, keys come one at a time and unechoed while Ctrl+C still sends its signal; the
// mode it had comes back whole. Elsewhere nothing changes and nothing is put back.
void take_keys_from_a_terminal_then_a_pipe() {
  int terminal = -1;
  int keyboard = -1;
  check_in_child(1, openpty(&keyboard, &terminal, nullptr, nullptr, nullptr) == 0);
  dup2(terminal, STANDARD_INPUT_HANDLE);
  termios before = {};
  termios during = {};
  termios after = {};
  tcgetattr(terminal, &before);
  check_in_child(2, (before.c_lflag & ICANON) != 0 && (before.c_lflag & ECHO) != 0);
  InputMode saved;
  system_input_keys_one_by_one(saved);
  check_in_child(3, saved.changed);
  tcgetattr(terminal, &during);
  check_in_child(4, (during.c_lflag & (ICANON | ECHO)) == 0 && (during.c_lflag & ISIG) != 0);
  check_in_child(5, during.c_cc[VMIN] == 1 && during.c_cc[VTIME] == 0);
  check_in_child(6, write(keyboard, "k", 1) == 1);
  char key = 0;
  check_in_child(7, system_read_input(&key, 1) == 1 && key == 'k');
  system_input_restore(saved);
  tcgetattr(terminal, &after);
  check_in_child(8, same_mode(before, after));
  input_from_pipe();
  InputMode not_a_terminal;
  system_input_keys_one_by_one(not_a_terminal);
  check_in_child(9, !not_a_terminal.changed);
  std::_Exit(0);
}

TEST(InputDeathTest, ATerminalTakesKeysOneByOneUntilItsModeIsPutBack) {
  EXPECT_EXIT(take_keys_from_a_terminal_then_a_pipe(), ::testing::ExitedWithCode(0), "");
}

// A program in the background of its terminal leaves the mode alone: changing it would stop the
// program (SIGTTOU). The terminal is the child's own, the program a process of another group.
void leave_the_mode_of_a_terminal_in_the_background() {
  int terminal = -1;
  int keyboard = -1;
  check_in_child(1, openpty(&keyboard, &terminal, nullptr, nullptr, nullptr) == 0);
  check_in_child(2, setsid() != -1 && ioctl(terminal, TIOCSCTTY, 0) == 0);
  dup2(terminal, STANDARD_INPUT_HANDLE);
  pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    InputMode saved;
    system_input_keys_one_by_one(saved);
    std::_Exit(saved.changed ? 1 : 0);
  }
  int status = 0;
  check_in_child(3, waitpid(program, &status, WUNTRACED) == program);
  if (WIFSTOPPED(status)) kill(program, SIGKILL);
  check_in_child(4, WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::_Exit(0);
}

TEST(InputDeathTest, AProgramInTheBackgroundOfItsTerminalLeavesTheModeAlone) {
  EXPECT_EXIT(leave_the_mode_of_a_terminal_in_the_background(), ::testing::ExitedWithCode(0), "");
}

// The reason a file cannot be read, as cat gives it.
TEST(LastErrorText, SaysWhyAFileCannotBeRead) {
  TemporaryFolder folder;
  EXPECT_EQ(system_open_for_reading(folder.file("missing").c_str()), -1);
  EXPECT_STREQ(system_last_error_text(), "No such file or directory");
  EXPECT_EQ(system_open_for_reading(folder.path().c_str()), -1);
  EXPECT_STREQ(system_last_error_text(), "Is a directory");
}

}  // namespace
