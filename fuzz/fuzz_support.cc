/*
 * Holds the helpers that the fuzz targets share. Memory files come from memfd_create and are
 * opened by name through /proc/self/fd, and console capture points handles 1 and 2 at two of them
 * with dup2. text_pieces and derived_name spell out the reading and naming rules as oracles,
 * filler_across_block_end builds lines that push the fuzz bytes across a block end, and
 * ArgumentVector builds a main-style argument array. fail writes to a copy of standard error taken
 * at initialization, because capture later moves handle 2 away.
 */
#include "fuzz_support.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// After start_console_capture moves handle 2 onto a memory file, fail still reaches the fuzzer's
// error stream through this copy.
int fuzzer_errors = STDERR_FILENO;  // standard error as it was before libFuzzer moved it

void fail_on_system_error(bool failed, const char* call) {
  if (failed) fail(std::string(call) + " failed in the fuzz target itself");
}

MemoryFile captured_handles[2];
bool capture_made = false;

}  // namespace

// libFuzzer calls this before it reads its flags, so the flag added here counts.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Static, because libFuzzer keeps using the array that argv points to after this returns.
  static std::vector<char*> arguments;
  static char close_console_flag[] = "-close_fd_mask=3";
  arguments.assign(*argv, *argv + *argc);
  arguments.push_back(close_console_flag);  // last, so that it wins
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  // The copy is taken here, before libFuzzer applies -close_fd_mask and points handle 2 at
  // /dev/null.
  fuzzer_errors = dup(STDERR_FILENO);
  return 0;
}

void fail(const std::string& what) {
  std::string report = "\n*** fuzz target: " + what + "\n";
  if (write(fuzzer_errors, report.data(), report.size()) < 0) {
    // Nowhere left to report to; the abort below still keeps the input.
  }
  std::abort();
}

void check(bool condition, const char* what) {
  if (!condition) fail(what);
}

MemoryFile make_memory_file(const char* label) {
  int handle = memfd_create(label, 0);
  fail_on_system_error(handle < 0, "memfd_create");
  // Opening this path opens the same memory file, so a program under test can read it by name.
  return MemoryFile{handle, "/proc/self/fd/" + std::to_string(handle)};
}

void set_contents(const MemoryFile& file, const void* bytes, std::size_t size) {
  // The file is truncated before writing, so no bytes from a longer earlier input remain. The
  // pwrite loop below takes partial writes, and a write of zero bytes counts as a failure.
  fail_on_system_error(ftruncate(file.handle, 0) != 0, "ftruncate");
  fail_on_system_error(lseek(file.handle, 0, SEEK_SET) != 0, "lseek");
  const char* next = static_cast<const char*>(bytes);
  for (std::size_t done = 0; done < size;) {
    ssize_t written = pwrite(file.handle, next + done, size - done, static_cast<off_t>(done));
    fail_on_system_error(written <= 0, "pwrite");
    done += static_cast<std::size_t>(written);
  }
}

std::string contents_of(const MemoryFile& file) {
  struct stat status;
  fail_on_system_error(fstat(file.handle, &status) != 0, "fstat");
  // The size comes from fstat. A pread that returns zero means the file shrank, which fails the
  // run rather than looping forever.
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t count = pread(file.handle, &bytes[done], bytes.size() - done, static_cast<off_t>(done));
    fail_on_system_error(count <= 0, "pread");
    done += static_cast<std::size_t>(count);
  }
  return bytes;
}

void start_console_capture() {
  // The memory files and the redirection are made once per process; every later call only empties
  // both files.
  if (!capture_made) {
    captured_handles[0] = make_memory_file("standard output");
    captured_handles[1] = make_memory_file("standard error");
    fail_on_system_error(dup2(captured_handles[0].handle, STDOUT_FILENO) < 0, "dup2");
    fail_on_system_error(dup2(captured_handles[1].handle, STDERR_FILENO) < 0, "dup2");
    capture_made = true;
  }
  // The handles share their file offsets with the memory files, so this rewinds them too.
  set_contents(captured_handles[0], "", 0);
  set_contents(captured_handles[1], "", 0);
}

std::string captured_output() { return contents_of(captured_handles[0]); }

std::string captured_errors() { return contents_of(captured_handles[1]); }

constexpr std::size_t PIECE_MAX = 999;

std::string filler_across_block_end(const std::uint8_t* data, std::size_t size, std::size_t block_size) {
  std::size_t unread_at_block_end = 0;
  // For data[0] below 80H, 990 to 1009 fuzz bytes stay before the block end, close to the
  // 999-character piece (e.g. 999 - 9 + 7 % 20 = 997). Otherwise the count is 0 to 1199. With
  // fewer than 2 bytes, nothing stays and the whole block is filler.
  if (size >= 2) unread_at_block_end = data[0] < 0x80 ? PIECE_MAX - 9 + data[1] % 20 : (data[0] << 8 | data[1]) % 1200;
  // From data[2] = 180 up (100 + 180 * 5 = 1000), a filler line is longer than a 999-character
  // piece.
  std::size_t line_length = size > 2 ? 100 + data[2] * 5 : 80;
  std::string filler(block_size - unread_at_block_end, 'f');
  for (std::size_t end = line_length; end < filler.size(); end += line_length) filler[end] = '\n';
  // The last byte is always a line feed, so the fuzz bytes begin a line of their own.
  filler.back() = '\n';
  return filler;
}

std::vector<std::string> text_pieces(const std::uint8_t* data, std::size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  const char* end_mark = static_cast<const char*>(std::memchr(begin, 0x1A, size));
  // Bytes after the first 1AH are ignored.
  std::string text(begin, end_mark != nullptr ? end_mark : begin + size);
  // Every CR is dropped wherever it stands, not only before a line feed.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  std::vector<std::string> pieces;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t line_feed = text.find('\n', start);
    std::size_t length = line_feed == std::string::npos ? text.size() - start : line_feed + 1 - start;
    // A longer line is split: 2000 characters without a line feed give pieces of 999, 999 and 2.
    if (length > PIECE_MAX) length = PIECE_MAX;
    pieces.push_back(text.substr(start, length));
    start += length;
  }
  return pieces;
}

std::string derived_name(const std::string& name, const std::string& extension) {
  std::string stem = name;
  // A dot counts only after the last slash or backslash: "a.b.c" gives "a.b", and "dir.x/file"
  // keeps its whole name.
  std::size_t boundary = name.find_last_of("./\\");
  if (boundary != std::string::npos && name[boundary] == '.') stem.resize(boundary);
  if (extension.empty()) return stem + ".bin";
  return stem + (extension[0] == '.' ? "" : ".") + extension;
}

ArgumentVector::ArgumentVector(const char* program, const std::uint8_t* data, std::size_t size) {
  texts_.push_back(program);
  if (size > 0) {
    // The first argument is begun before any NUL, so a single NUL byte gives two empty arguments,
    // while an empty input gives none.
    texts_.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == 0) texts_.emplace_back();
      else texts_.back() += static_cast<char>(data[i]);
    }
  }
  // The pointers are taken only once texts_ is complete, since growing the vector can move the
  // strings' characters.
  for (std::string& text : texts_) pointers_.push_back(&text[0]);
  pointers_.push_back(nullptr);
}
