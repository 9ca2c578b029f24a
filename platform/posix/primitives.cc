// The system layer's primitives on POSIX systems: console handles, reading and writing, and
// what its other parts share.
#include "primitives.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "system_io.h"

namespace toolset::platform {

void close_handle(int& handle) {
  if (handle >= 0) close(handle);
  handle = -1;
}

bool same_storage(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino && !S_ISCHR(one.st_mode);
}

bool leads_to(int standard_handle, const struct stat& status) {
  struct stat stream;
  return fstat(standard_handle, &stream) == 0 && same_storage(status, stream);
}

bool is_device(int handle) {
  struct stat status;
  return fstat(handle, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode));
}

int write_all_at(int handle, const char* bytes, std::size_t length, off_t offset) {
  while (length > 0) {
    ssize_t written = pwrite(handle, bytes, length, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return -1;
    bytes += written;
    length -= static_cast<std::size_t>(written);
    offset += written;
  }
  return 0;
}

void system_ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

bool system_same_storage(int handle, int other_handle) {
  struct stat one, other;
  return fstat(handle, &one) == 0 && fstat(other_handle, &other) == 0 && same_storage(one, other);
}

bool system_is_terminal(int handle) { return isatty(handle) == 1; }

bool system_is_lead_byte(unsigned char /*byte*/) { return false; }

bool system_terminal_shows_utf8() {
  // Terminals show UTF-8 today; a locale that names no character set (C or POSIX, as containers,
  // ssh sessions and CI shells often have) or none at all says nothing against it. Only the
  // name is read: loading the locale itself (setlocale and nl_langinfo) would cost a run on a
  // terminal about a third of its start-up.
  static const char* const locale_variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};  // the first set one counts
  for (const char* variable : locale_variables) {
    const char* name = std::getenv(variable);
    if (name != nullptr && *name != '\0') return locale_name_shows_utf8(name);
  }
  return true;
}

int system_write_all(int handle, const void* bytes, std::size_t length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    ssize_t written = write(handle, next, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return -1;
    next += written;
    length -= static_cast<std::size_t>(written);
  }
  return 0;
}

long system_write_terminal(int handle, const char* text, std::size_t length, const TextStretch* /*stretches*/) {
  return system_write_all(handle, text, length) == 0 ? static_cast<long>(length) : -1;
}

const char* system_last_error_text() { return std::strerror(errno); }

long system_read(int handle, void* bytes, std::size_t length) {
  ssize_t count;
  do {
    count = read(handle, bytes, length);
  } while (count < 0 && errno == EINTR);
  return static_cast<long>(count);
}

long system_seek_to_end(int handle) { return static_cast<long>(lseek(handle, 0, SEEK_END)); }

int system_seek_to_start(int handle) { return lseek(handle, 0, SEEK_SET) == 0 ? 0 : -1; }

int system_close(int handle) { return close(handle) == 0 || errno == EINTR ? 0 : -1; }

// The arguments come as the bytes the caller gave; names are those bytes.
void system_take_arguments(int& /*argc*/, char**& /*argv*/) {}

}  // namespace toolset::platform
