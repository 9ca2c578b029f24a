// The parts of the system layer that every platform shares, built on its primitives.
#include "system_io.h"

#include <cstring>

namespace toolset::platform {

namespace {

// Whether the text is the lower-case word, in any case.
bool is_word_in_any_case(const char* text, std::size_t length, const char* word) {
  // Unequal lengths fail at once, so the loop never reads past either string; only ASCII capitals
  // are folded, so "UTF-8" matches "utf-8".
  if (std::strlen(word) != length) return false;
  for (std::size_t index = 0; index < length; ++index) {
    char c = text[index];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[index]) return false;
  }
  return true;
}

}  // namespace

bool locale_name_shows_utf8(const char* name) {
  const char* dot = std::strchr(name, '.');
  // A name with no dot names no character set, so "C" or "POSIX" counts as UTF-8.
  if (dot == nullptr) return true;
  const char* codeset = dot + 1;
  // The codeset stops at any "@" modifier: for "de_DE.UTF-8@euro" length is 5, "UTF-8"; an empty
  // codeset, as in "C.", also counts as UTF-8.
  std::size_t length = std::strcspn(codeset, "@");
  return length == 0 || is_word_in_any_case(codeset, length, "utf-8") || is_word_in_any_case(codeset, length, "utf8");
}

long system_read_all(int handle, void* bytes, std::size_t length) {
  char* next = static_cast<char*>(bytes);
  std::size_t total = 0;
  while (total < length) {
    long count = system_read(handle, next + total, length - total);
    if (count < 0) return -1;
    // A zero count ends the file early, so a total below length means the end came; a failure
    // after some bytes drops the count already read.
    if (count == 0) break;
    total += static_cast<std::size_t>(count);
  }
  return static_cast<long>(total);
}

int output_file_write(OutputFile& file, const void* bytes, std::size_t length) {
  if (file.route != OUTPUT_COPIED_FROM_MEMORY) return system_write_all(file.handle, bytes, length);
  // Subtracting from the capacity rather than adding to held_length cannot overflow; a write that
  // does not fit holds none of its bytes.
  if (length > sizeof file.held - file.held_length) return -1;
  std::memcpy(file.held + file.held_length, bytes, length);
  file.held_length += length;
  return 0;
}

}  // namespace toolset::platform
