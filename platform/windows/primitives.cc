// The system layer's primitives on Windows: the layer's handles, console text in UTF-16,
// reading and writing.
#include "primitives.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "paths.h"
#include "system_io.h"

namespace toolset::platform {

namespace {

// Most bytes handed to one ReadFile or WriteFile, whose counts are 32 bits wide.
constexpr std::size_t MAX_TRANSFER = 1u << 30;

// The attributes SetFileAttributesW sets, besides "normal", which stands alone.
constexpr DWORD SETTABLE_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

HANDLE system_handle(int handle) {
  switch (handle) {
    case 0: return GetStdHandle(STD_INPUT_HANDLE);
    case STANDARD_OUTPUT_HANDLE: return GetStdHandle(STD_OUTPUT_HANDLE);
    case STANDARD_ERROR_HANDLE: return GetStdHandle(STD_ERROR_HANDLE);
    default: return LongToHandle(handle);
  }
}

int layer_handle(HANDLE handle) { return HandleToLong(handle); }

DWORD settable(DWORD attributes) {
  attributes &= SETTABLE_ATTRIBUTES;
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool same_disk_file(HANDLE one, HANDLE other) {
  BY_HANDLE_FILE_INFORMATION one_info, other_info;
  return GetFileType(one) == FILE_TYPE_DISK && GetFileType(other) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(one, &one_info) && GetFileInformationByHandle(other, &other_info) &&
         one_info.dwVolumeSerialNumber == other_info.dwVolumeSerialNumber &&
         one_info.nFileIndexHigh == other_info.nFileIndexHigh && one_info.nFileIndexLow == other_info.nFileIndexLow;
}

// A standard handle the program was started without is not written to: a write to it fails,
// as one to a closed handle does. A value that is no open handle is forgotten, so that no file
// opened later under that value receives console text.
void system_prepare_process() {
  const DWORD standard_handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD which : standard_handles) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
    if (GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() == ERROR_INVALID_HANDLE)
      SetStdHandle(which, nullptr);
  }
}

// A write to a pipe that nobody reads fails with an error and raises no signal on Windows.
void system_ignore_broken_pipes() {}

bool system_same_storage(int handle, int other_handle) {
  return same_disk_file(system_handle(handle), system_handle(other_handle));
}

bool system_is_terminal(int handle) {
  DWORD mode;
  return GetConsoleMode(system_handle(handle), &mode) != 0;
}

bool system_terminal_shows_utf8() { return true; }

bool system_is_lead_byte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

// UTF-16 text gathered for one WriteConsoleW call; each byte converted gives at most one unit.
constexpr std::size_t CONSOLE_PIECE = 4096;
namespace {

// Gathered across the stretches of one write to the console, which several functions fill.
wchar_t console_text[CONSOLE_PIECE];
std::size_t console_text_used = 0;

// The length of the text without a character that its end cuts off.
std::size_t whole_characters(const char* text, std::size_t length, UINT code_page) {
  if (code_page == CP_UTF8) {
    // Back over at most three continuation bytes to the lead byte, which tells the length.
    std::size_t start = length;
    for (int back = 0; back < 3 && start > 0 && (text[start - 1] & 0xC0) == 0x80; ++back) --start;
    if (start == 0) return length;
    std::size_t lead = start - 1;
    unsigned char byte = static_cast<unsigned char>(text[lead]);
    std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length - lead < needed ? lead : length;
  }
  // The ANSI code page, double-byte or not: only a walk from the start tells a lead byte from a
  // second byte.
  std::size_t index = 0;
  while (index < length) {
    if (!system_is_lead_byte(static_cast<unsigned char>(text[index]))) ++index;
    else if (index + 1 == length) return index;
    else index += 2;
  }
  return length;
}

int write_console(HANDLE console, const wchar_t* text, std::size_t length) {
  while (length > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(console, text, static_cast<DWORD>(length), &written, nullptr) || written == 0) return -1;
    text += written;
    length -= written;
  }
  return 0;
}

// Writes the text gathered: 0, or -1.
int write_gathered(HANDLE console) {
  int result = write_console(console, console_text, console_text_used);
  console_text_used = 0;
  return result;
}

// Converts text of whole characters in the code page to UTF-16 behind the text gathered,
// writing that out first whenever no more fits: 0, or -1.
int gather(HANDLE console, const char* text, std::size_t length, UINT code_page) {
  while (length > 0) {
    std::size_t room = CONSOLE_PIECE - console_text_used;
    std::size_t piece = whole_characters(text, length < room ? length : room, code_page);
    if (piece == 0) {  // not even one character fits behind what is gathered
      if (write_gathered(console) != 0) return -1;
      continue;
    }
    int count = MultiByteToWideChar(
        code_page, 0, text, static_cast<int>(piece), console_text + console_text_used, static_cast<int>(room));
    if (count == 0) return -1;
    console_text_used += static_cast<std::size_t>(count);
    text += piece;
    length -= piece;
  }
  return 0;
}

}  // namespace

long system_write_terminal(int handle, const char* text, std::size_t length, const TextStretch* stretches) {
  HANDLE console = system_handle(handle);
  std::size_t written = 0;
  for (std::size_t start = 0; start < length; ++stretches) {
    std::size_t end = stretches->end < length ? stretches->end : length;
    const UINT code_page = stretches->source == OWN_TEXT ? CP_UTF8 : CP_ACP;
    std::size_t whole = whole_characters(text + start, end - start, code_page);
    if (gather(console, text + start, whole, code_page) != 0) {
      console_text_used = 0;
      return -1;
    }
    // A character cut off at the end of an earlier stretch can never be completed: left out.
    written = end < length ? end : start + whole;
    start = end;
  }
  return write_gathered(console) == 0 ? static_cast<long>(written) : -1;
}

int system_write_all(int handle, const void* bytes, std::size_t length) {
  HANDLE file = system_handle(handle);
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    DWORD written = 0;
    DWORD wanted = static_cast<DWORD>(length < MAX_TRANSFER ? length : MAX_TRANSFER);
    if (!WriteFile(file, next, wanted, &written, nullptr) || written == 0) return -1;
    next += written;
    length -= written;
  }
  return 0;
}

int system_open_for_reading(const char* path) { return layer_handle(open_by_name(path, GENERIC_READ, OPEN_EXISTING)); }

// The texts of the C run-time, which the system's commands show as well, for the failures a read
// meets most.
const char* system_last_error_text() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return std::strerror(EACCES);
    default: return std::strerror(EIO);
  }
}

long system_read(int handle, void* bytes, std::size_t length) {
  DWORD count = 0;
  DWORD wanted = static_cast<DWORD>(length < MAX_TRANSFER ? length : MAX_TRANSFER);
  if (ReadFile(system_handle(handle), bytes, wanted, &count, nullptr)) return static_cast<long>(count);
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;  // a pipe whose writer has gone has ended
}

long system_seek_to_end(int handle) {
  HANDLE file = system_handle(handle);
  LARGE_INTEGER zero = {}, end;
  // Only files on a disk have a length; pipes and devices cannot be measured.
  if (GetFileType(file) != FILE_TYPE_DISK || !SetFilePointerEx(file, zero, &end, FILE_END)) return -1;
  // long has 32 bits here: a longer file reads as the longest length, too big for every program.
  return end.QuadPart > LONG_MAX ? LONG_MAX : static_cast<long>(end.QuadPart);
}

int system_seek_to_start(int handle) {
  LARGE_INTEGER zero = {};
  return SetFilePointerEx(system_handle(handle), zero, nullptr, FILE_BEGIN) ? 0 : -1;
}

int system_close(int handle) { return handle >= 0 && CloseHandle(system_handle(handle)) ? 0 : -1; }

}  // namespace toolset::platform
