// What the fuzz targets share: files in memory for the programs to open by name, the console
// handles captured, the text-reading rule and the output-name rule written out plainly as
// oracles, and a loud stop when a target finds a broken invariant.
//
// Every target asks libFuzzer for -close_fd_mask=3: libFuzzer then keeps its own reports (and
// the sanitizers') on a copy of standard error and points handles 1 and 2 at /dev/null, so
// the programs' console output never floods the fuzzer's log and may be captured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Ends the run with the message on the fuzzer's own error stream; libFuzzer keeps the input
// that led here as a crash artifact.
[[noreturn]] void fail(const std::string& what);

// fail(what) unless the condition holds. (A message that needs building is better built only
// on failure: if (!condition) fail(...).)
void check(bool condition, const char* what);

// A file that lives in memory only (nothing is written to disk) and can be opened by name.
struct MemoryFile {
  int handle;
  std::string path;  // /proc/self/fd/<handle>
};

MemoryFile make_memory_file(const char* label);

// Replaces the whole contents of the file.
void set_contents(const MemoryFile& file, const void* bytes, std::size_t size);

// The whole contents of the file.
std::string contents_of(const MemoryFile& file);

// Points handles 1 and 2 at two memory files (the first call makes them) and empties both.
void start_console_capture();

// What the programs wrote to handle 1 or 2 since start_console_capture; the caller has
// called console_finish() first.
std::string captured_output();
std::string captured_errors();

// The text-reading rule: every CR dropped, a 1AH byte ends the text, and the rest comes in
// pieces of at most 999 characters, each ending after a line feed when one comes in time.
std::vector<std::string> text_pieces(const std::uint8_t* data, std::size_t size);

// Lines to put in front of the fuzz bytes so that these stand across the end of the first block
// of block_size bytes that a text reader takes in, where a piece has to be completed from the
// next block. Their length and how many of the fuzz bytes come before the end of the block (as
// often as not close to the size of a piece, where a piece is most easily cut wrongly) are
// chosen by the fuzz bytes; some lines are longer than a piece, none begins a keyword of sorn.
std::string filler_across_block_end(const std::uint8_t* data, std::size_t size, std::size_t block_size);

// The name with the extension of its last path component replaced by the -k text, or by
// ".bin" when that is empty (a dot is put in front of a text that has none).
std::string derived_name(const std::string& name, const std::string& extension);

// An argument vector: the program name, then the fuzz bytes split at every NUL byte (none
// for an empty input). values() is terminated by a null pointer, as main receives it.
class ArgumentVector {
 public:
  ArgumentVector(const char* program, const std::uint8_t* data, std::size_t size);
  ArgumentVector(const ArgumentVector&) = delete;  // values() points into this object
  ArgumentVector& operator=(const ArgumentVector&) = delete;
  int count() const { return static_cast<int>(texts_.size()); }
  char** values() { return pointers_.data(); }
  const std::string& text(int index) const { return texts_[static_cast<std::size_t>(index)]; }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};
