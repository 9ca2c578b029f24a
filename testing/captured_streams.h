// Standard output and standard error captured in files while a test runs code of the programs
// in its own process.
#pragma once

#include <string>

#include "files_and_folders.h"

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
