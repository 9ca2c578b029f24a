/*
 * Saves copies of descriptors 1 and 2 with dup, then points the descriptors at the files out and
 * err in a temporary folder with dup2. The destructor puts the copies back and closes them.
 */
#include "captured_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace {

void redirect(int handle, const std::string& path) {
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) throw std::runtime_error("cannot open " + path);
  dup2(file, handle);
  close(file);
}

}  // namespace

CapturedStreams::CapturedStreams() : saved_out_(dup(1)), saved_err_(dup(2)) {
  redirect(1, folder_.file("out"));
  redirect(2, folder_.file("err"));
}

CapturedStreams::~CapturedStreams() {
  dup2(saved_out_, 1), close(saved_out_);
  dup2(saved_err_, 2), close(saved_err_);
}

void CapturedStreams::redirect_output(const std::string& path) { redirect(1, path); }

// After this both descriptors share the err file, and the out file keeps only what was written
// before.
void CapturedStreams::join_output_to_error() { dup2(2, 1); }
