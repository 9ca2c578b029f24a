// A program run while the test talks to it: the test writes its standard input when it chooses,
// reads its standard output as it comes, sends it signals, and then collects the rest and how it
// ended. Standard input and output are pipes, or both a pseudo-terminal that is the program's
// controlling terminal, as a user's terminal is (Ctrl+C typed on it sends SIGINT).
#pragma once

#include <string>
#include <vector>

#include "running_programs.h"

struct LiveOptions {
  std::string directory;            // working folder; empty for the current one
  bool terminal = false;            // standard input and output on a terminal instead of pipes
  bool error_joins_output = false;  // standard error is standard output's own handle (2>&1)
};

class LiveRun {
 public:
  // Starts the command (its first word looked up in PATH).
  LiveRun(const std::vector<std::string>& words, const LiveOptions& options);
  // A program still running is killed and waited for.
  ~LiveRun();
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

  // Writes the bytes to the program's standard input (typed on its terminal).
  void write_input(const std::string& bytes);
  // Closes standard input (a pipe): the program reads its end.
  void close_input();
  // Reads standard output until what has been read holds the text, or the seconds have passed
  // (a wait that only bounds a test gone wrong): everything read so far.
  std::string read_output_until(const std::string& text, int seconds = 30);
  void send_signal(int signal_number);
  // The mode of the program's terminal now, and as it was when the program started, each as
  // `stty -g` writes a mode: its flags and control characters in hexadecimal, joined by colons.
  std::string terminal_mode() const;
  const std::string& terminal_mode_at_start() const { return mode_at_start_; }
  // Waits for the program's end, at most the seconds (then kills it): everything it wrote, the
  // output read before included, and how it ended.
  RunResult finish(int seconds = 30);

 private:
  int pid_ = -1;
  int input_ = -1;     // the test's end of standard input (the terminal's other side)
  int output_ = -1;    // the test's end of standard output (the same, on a terminal)
  int error_ = -1;     // the test's end of standard error, unless it joins standard output
  int terminal_ = -1;  // the program's side of the terminal, kept open by the test
  std::string mode_at_start_;
  std::string out_;
  std::string err_;
  bool ended_ = false;
  RunResult result_;
};
