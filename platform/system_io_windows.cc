#include "system_io.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

namespace toolset::platform {

namespace {

// Most bytes handed to one ReadFile or WriteFile, whose counts are 32 bits wide.
constexpr std::size_t MAX_TRANSFER = 1u << 30;

// The attributes SetFileAttributesW sets, besides "normal", which stands alone.
constexpr DWORD SETTABLE_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Room for the longest prefix a path gets in front of its absolute form.
constexpr std::size_t PREFIX_ROOM = 8;

// The form of the last name turned into a path (to_system_path) that is handed to the system: the
// opening and creating functions that follow read it.
wchar_t system_path[SYSTEM_PATH_CAPACITY + PREFIX_ROOM];

// The layer's handles are the system's own: they keep 32 significant bits on 64-bit Windows
// (HandleToLong), and INVALID_HANDLE_VALUE becomes -1. 0 to 2 stand for the standard handles;
// no handle the system gives out has those values.
HANDLE system_handle(int handle) {
  switch (handle) {
    case 0: return GetStdHandle(STD_INPUT_HANDLE);
    case STANDARD_OUTPUT_HANDLE: return GetStdHandle(STD_OUTPUT_HANDLE);
    case STANDARD_ERROR_HANDLE: return GetStdHandle(STD_ERROR_HANDLE);
    default: return LongToHandle(handle);
  }
}

int layer_handle(HANDLE handle) { return HandleToLong(handle); }

// ---- Arguments in the ANSI code page, never a look-alike ----

// Longest command line Windows passes, in UTF-16 units with its terminator. Arguments are
// separated by at least one unit, so there are at most half as many of them.
constexpr std::size_t COMMAND_LINE_UNITS = 32768;
constexpr std::size_t MOST_ARGUMENTS = COMMAND_LINE_UNITS / 2 + 1;

// Most bytes one character (one UTF-16 unit, or a surrogate pair) takes in an ANSI code page:
// four, in UTF-8, which Windows may use as that code page. A unit takes at most three.
constexpr int MOST_CHARACTER_BYTES = 4;

// Stands for a character that the code page lacks.
constexpr char MARK = '?';

// The arguments the program takes in place of its own, which main reads to the end of the run.
char argument_bytes[3 * COMMAND_LINE_UNITS];
char* argument_list[MOST_ARGUMENTS + 1];

// Whether a MARK of an argument begins a name as the "?" of the \\?\ form would. Names in that
// form are then refused like any other that holds a "?". Set with the arguments, read at every
// name turned into a path.
bool mark_poses_as_prefix;

// WC_NO_BEST_FIT_CHARS keeps a character the code page lacks from turning into a look-alike
// ("é" into "e", "¥" into the backslash); UTF-8 has every character and takes no such flag,
// and refuses a lone surrogate.
DWORD conversion_flags() { return GetACP() == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS; }

// Converts the units into the ANSI code page at out when every character converts there and
// back to itself: the number of bytes, or 0 when one does not or the room is too small.
int exact_in_code_page(const wchar_t* text, int units, char* out, int room) {
  if (units > static_cast<int>(COMMAND_LINE_UNITS)) return 0;
  int length = WideCharToMultiByte(CP_ACP, conversion_flags(), text, units, out, room, nullptr, nullptr);
  if (length == 0) return 0;
  wchar_t round_trip[COMMAND_LINE_UNITS];  // the argument converted back, to compare with the given one
  int back = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, out, length, round_trip, units);
  return back == units && std::wmemcmp(round_trip, text, static_cast<std::size_t>(units)) == 0 ? length : 0;
}

// Converts the units character by character, a MARK for each one the code page lacks: the
// number of bytes, or -1 when the room is too small.
int marked_in_code_page(const wchar_t* text, int units, char* out, int room) {
  int length = 0;
  for (int at = 0; at < units;) {
    if (room - length < MOST_CHARACTER_BYTES) return -1;
    bool pair = at + 1 < units && IS_HIGH_SURROGATE(text[at]) && IS_LOW_SURROGATE(text[at + 1]);
    int character_units = pair ? 2 : 1;
    int converted = exact_in_code_page(text + at, character_units, out + length, room - length);
    if (converted == 0) out[length++] = MARK;
    length += converted;
    at += character_units;
  }
  return length;
}

// Converts one argument into out, terminated: the number of bytes with the terminator, or 0
// when the room is too small. The usual argument converts whole at once.
std::size_t take_argument(const wchar_t* argument, char* out, std::size_t room) {
  if (room == 0) return 0;
  int units = static_cast<int>(std::wcslen(argument));
  int space = static_cast<int>(room - 1);  // room is at most sizeof argument_bytes
  int length = units == 0 ? 0 : exact_in_code_page(argument, units, out, space);
  if (length == 0 && units > 0) {
    length = marked_in_code_page(argument, units, out, space);
    if (length < 0) return 0;
    if (length >= 4 && std::strncmp(out, "\\\\?\\", 4) == 0 && argument[2] != L'?') mark_poses_as_prefix = true;
  }
  out[length] = '\0';
  return static_cast<std::size_t>(length) + 1;
}

// Whether the name, as handed to the system, holds a MARK (or any "?", which no file name
// holds) beyond the "?" of a leading \\?\.
bool holds_mark(const wchar_t* name) {
  if (!mark_poses_as_prefix && std::wcsncmp(name, L"\\\\?\\", 4) == 0) name += 4;
  return std::wcschr(name, L'?') != nullptr;
}

// Appends the text at *used, keeping the terminator within capacity: 0, or -1 when it does not fit.
int append_path(wchar_t* path, std::size_t capacity, std::size_t* used, const wchar_t* text) {
  for (; *text != L'\0'; ++text) {
    if (*used + 1 >= capacity) return -1;
    path[(*used)++] = *text;
  }
  path[*used] = L'\0';
  return 0;
}

// Turns a name as the command line delivers it (ANSI code page) into system_path: absolute,
// in the \\?\ form that passes the 260-character limit of ordinary paths. Device names
// (\\.\NUL) and paths already in that form stay as they are. 0, or -1, also for a name that
// holds the mark of a character its argument's code page lacks.
int to_system_path(const char* name) {
  wchar_t given_path[SYSTEM_PATH_CAPACITY];     // the name in UTF-16, as given
  wchar_t absolute_path[SYSTEM_PATH_CAPACITY];  // the same made absolute
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, given_path, SYSTEM_PATH_CAPACITY) == 0) return -1;
  if (holds_mark(given_path)) return -1;
  DWORD length = GetFullPathNameW(given_path, SYSTEM_PATH_CAPACITY, absolute_path, nullptr);
  if (length == 0 || length >= SYSTEM_PATH_CAPACITY) return -1;
  const wchar_t* prefix = L"\\\\?\\";
  const wchar_t* rest = absolute_path;
  if (absolute_path[0] == L'\\' && absolute_path[1] == L'\\') {
    bool prefixed = absolute_path[2] == L'?' || absolute_path[2] == L'.';
    prefix = prefixed ? L"" : L"\\\\?\\UNC";
    rest = prefixed ? absolute_path : absolute_path + 1;  // \\server\share becomes \\?\UNC\server\share
  }
  std::size_t used = 0;
  return append_path(system_path, sizeof system_path / sizeof *system_path, &used, prefix) == 0
             ? append_path(system_path, sizeof system_path / sizeof *system_path, &used, rest)
             : -1;
}

// Opens the named file with the access and disposition; sharing everything, as files are
// shared where there are no locks. A folder cannot be opened this way (no backup semantics).
HANDLE open_by_name(const char* name, DWORD access, DWORD disposition) {
  if (to_system_path(name) != 0) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(system_path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
      FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The attributes to give a file: the settable ones of those given, or plain "normal".
DWORD settable(DWORD attributes) {
  attributes &= SETTABLE_ATTRIBUTES;
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace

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

namespace {

// Whether both are files on a disk and the same file (the same volume and file index, by any
// name). Pipes cannot be told apart this way.
bool same_disk_file(HANDLE one, HANDLE other) {
  BY_HANDLE_FILE_INFORMATION one_info, other_info;
  return GetFileType(one) == FILE_TYPE_DISK && GetFileType(other) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(one, &one_info) && GetFileInformationByHandle(other, &other_info) &&
         one_info.dwVolumeSerialNumber == other_info.dwVolumeSerialNumber &&
         one_info.nFileIndexHigh == other_info.nFileIndexHigh && one_info.nFileIndexLow == other_info.nFileIndexLow;
}

}  // namespace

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

// ---- The output file ----

namespace {

// Whether the open file is the named input itself, by any name.
bool is_same_regular_file(HANDLE output, const char* input_name) {
  HANDLE input = open_by_name(input_name, 0, OPEN_EXISTING);
  if (input == INVALID_HANDLE_VALUE) return false;
  bool same = same_disk_file(output, input);
  CloseHandle(input);
  return same;
}

// Copies the path into the output's final path: 0, or -1 when it does not fit, and the final
// path is empty.
int set_final_path(OutputFile& file, const wchar_t* path) {
  std::size_t used = 0;
  if (append_path(file.final_path, SYSTEM_PATH_CAPACITY, &used, path) == 0) return 0;
  file.final_path[0] = L'\0';
  return -1;
}

// The temporary name: the folder of the final path, then ".tov" and eight hexadecimal digits,
// a name that fits however long the final name is.
int name_temporary(OutputFile& file, DWORD number) {
  wchar_t name[14] = L"\\.tov";
  for (int digit = 12; digit >= 5; --digit, number >>= 4) name[digit] = L"0123456789ABCDEF"[number & 15];
  const wchar_t* separator = std::wcsrchr(file.final_path, L'\\');  // there is one: the path is absolute
  std::size_t used = static_cast<std::size_t>(separator - file.final_path);
  const std::size_t capacity = sizeof file.temporary_path / sizeof *file.temporary_path;
  if (used + 1 >= capacity) return -1;
  std::wmemcpy(file.temporary_path, file.final_path, used);
  file.temporary_path[used] = L'\0';
  return append_path(file.temporary_path, capacity, &used, name);
}

// ---- The temporary file, and the console events that would leave it behind ----

// Held while the temporary file comes and goes, and by the handler of a console event from the
// moment it runs: the handler never finds the file half made or half put in place, and once it
// has run, the program's own thread can neither put the file in place nor remove it.
SRWLOCK temporary_lock = SRWLOCK_INIT;

// The output whose temporary file exists, or none.
const OutputFile* pending_output;

// Has the open file removed when its last handle closes: 0, or -1.
int remove_on_close(HANDLE file) {
  FILE_DISPOSITION_INFO removal = {TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &removal, sizeof removal) ? 0 : -1;
}

// Runs on a thread of its own when Ctrl+C, Ctrl+Break, closing the console, logging off or
// shutting down would end the program: has the temporary file removed (when its handle closes,
// with the process), then ends the process as the system's own handler does. A Ctrl+C that the
// program was started to ignore never comes here.
BOOL WINAPI remove_temporary_and_end(DWORD) {
  AcquireSRWLockExclusive(&temporary_lock);
  if (pending_output != nullptr) remove_on_close(system_handle(pending_output->handle));
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

constexpr DWORD TEMPORARY_NAME_ATTEMPTS = 256;

// Creates the temporary file in the folder of the final path, under a name nobody uses, open for
// reading and writing (its bytes are read again when they are copied into place) and for its
// removal; it may be renamed while open. Console events find it from its creation on: the
// handler stands from before its creation until the file is gone. The handler is never put up
// or taken down with the lock held, as the system holds a lock of its own while a handler runs.
// The handle, or INVALID_HANDLE_VALUE with the system's error.
HANDLE create_temporary(OutputFile& file) {
  SetConsoleCtrlHandler(remove_temporary_and_end, TRUE);
  AcquireSRWLockExclusive(&temporary_lock);
  HANDLE created = INVALID_HANDLE_VALUE;
  const DWORD first = GetCurrentProcessId() << 8;
  for (DWORD attempt = 0; created == INVALID_HANDLE_VALUE && attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
    if (name_temporary(file, first + attempt) != 0) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      break;
    }
    created = CreateFileW(file.temporary_path, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  DWORD error = GetLastError();
  if (created != INVALID_HANDLE_VALUE) {
    file.handle = layer_handle(created);
    pending_output = &file;
  }
  ReleaseSRWLockExclusive(&temporary_lock);
  if (created == INVALID_HANDLE_VALUE) SetConsoleCtrlHandler(remove_temporary_and_end, FALSE);
  SetLastError(error);
  return created;
}

// Clears the read-only attribute of the open file and keeps every other.
int make_read_write(HANDLE file) {
  FILE_BASIC_INFO info;
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) return -1;
  if ((info.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) return 0;
  info.FileAttributes = settable(info.FileAttributes & ~FILE_ATTRIBUTE_READONLY);
  return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) ? 0 : -1;
}

// Gives the open file the attributes of the one it replaces (hidden, system, archive...); its
// times stay its own (0 leaves a time unchanged). 0, or -1.
int take_attributes(HANDLE file, HANDLE replaced) {
  FILE_BASIC_INFO replaced_info, info = {};
  if (!GetFileInformationByHandleEx(replaced, FileBasicInfo, &replaced_info, sizeof replaced_info)) return -1;
  info.FileAttributes = settable(replaced_info.FileAttributes);
  return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) ? 0 : -1;
}

// ---- Putting the output in place ----

// Most bytes copied at a time from the temporary file.
constexpr DWORD COPY_PIECE = 1u << 14;

// Where a read or write of a file opened for synchronous use begins.
OVERLAPPED at_offset(LONGLONG offset) {
  OVERLAPPED place = {};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

// Writes all bytes at the offset: 0, or -1.
int write_all_at(HANDLE file, const char* bytes, DWORD length, LONGLONG offset) {
  while (length > 0) {
    OVERLAPPED place = at_offset(offset);
    DWORD written = 0;
    if (!WriteFile(file, bytes, length, &written, &place) || written == 0) return -1;
    bytes += written;
    length -= written;
    offset += written;
  }
  return 0;
}

// Copies the bytes from start to end of one file to the same place in the other: 0, or -1.
int copy_bytes(HANDLE from, HANDLE to, LONGLONG start, LONGLONG end) {
  char bytes[COPY_PIECE];
  while (start < end) {
    DWORD wanted = static_cast<DWORD>(end - start < COPY_PIECE ? end - start : COPY_PIECE);
    OVERLAPPED place = at_offset(start);
    DWORD count = 0;
    if (!ReadFile(from, bytes, wanted, &count, &place) || count == 0 || write_all_at(to, bytes, count, start) != 0) {
      return -1;
    }
    start += count;
  }
  return 0;
}

// Sets the length of the file: 0, or -1.
int cut_to(HANDLE file, LONGLONG length) {
  FILE_END_OF_FILE_INFO end = {};
  end.EndOfFile.QuadPart = length;
  return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) ? 0 : -1;
}

// Copies the complete new contents from the temporary file over the file itself. What grows the
// file is written first, past its old end, so that a full disk fails the run before a byte of
// the old contents is overwritten (the file is then cut back to its old length); the overwrite
// itself goes into the file's own clusters. 0, or -1.
int copy_into_place(const OutputFile& file) {
  HANDLE temporary = system_handle(file.handle), target = system_handle(file.target);
  LARGE_INTEGER written, old;
  if (!GetFileSizeEx(temporary, &written) || !GetFileSizeEx(target, &old)) return -1;
  if (written.QuadPart > old.QuadPart && copy_bytes(temporary, target, old.QuadPart, written.QuadPart) != 0) {
    cut_to(target, old.QuadPart);
    return -1;
  }
  LONGLONG common = written.QuadPart < old.QuadPart ? written.QuadPart : old.QuadPart;
  if (copy_bytes(temporary, target, 0, common) != 0) return -1;
  if (written.QuadPart < old.QuadPart && cut_to(target, written.QuadPart) != 0) return -1;
  return file.flushes && !FlushFileBuffers(target) ? -1 : 0;
}

OutputCompletion completion(bool stored, bool read_write) {
  if (!stored) return OUTPUT_NOT_STORED;
  return read_write ? OUTPUT_STORED : OUTPUT_STORED_MODE_KEPT;
}

// Whether the system refused to move a file over the final path because that is open elsewhere
// (Windows moves no file over an open one), or write-protected meanwhile.
bool refused_as_open(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

OutputCompletion copy_over_target(OutputFile& file) {
  bool stored = copy_into_place(file) == 0;
  return completion(stored, make_read_write(system_handle(file.target)) == 0);
}

// Moves the complete temporary file over the final path. The attributes are set on the open
// file before the move, so that nothing after it looks a name up; the input is flushed to the
// disk before it, and moved through to the disk. Where the system will not move it because the
// file under the final path is open elsewhere, the new contents are copied over that file, as
// opening it for writing would have let them be written.
OutputCompletion move_into_place(OutputFile& file) {
  HANDLE temporary = system_handle(file.handle);
  bool read_write = make_read_write(temporary) == 0;
  if (file.flushes && !FlushFileBuffers(temporary)) return OUTPUT_NOT_STORED;
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (file.flushes ? MOVEFILE_WRITE_THROUGH : 0);
  if (MoveFileExW(file.temporary_path, file.final_path, flags)) return completion(true, read_write);
  if (!refused_as_open(GetLastError())) return OUTPUT_NOT_STORED;
  HANDLE target = CreateFileW(file.final_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE) return OUTPUT_NOT_STORED;
  file.target = layer_handle(target);
  file.route = OUTPUT_COPIED_INTO_PLACE;
  return copy_over_target(file);
}

// Puts the complete temporary file in place by its route, or removes it when it is not complete
// or has been copied; console events wait until this is done and then find no temporary file.
OutputCompletion end_temporary(OutputFile& file, bool complete) {
  AcquireSRWLockExclusive(&temporary_lock);
  OutputCompletion result = OUTPUT_NOT_STORED;
  if (complete) result = file.route == OUTPUT_COPIED_INTO_PLACE ? copy_over_target(file) : move_into_place(file);
  HANDLE temporary = system_handle(file.handle);
  if (result == OUTPUT_NOT_STORED || file.route == OUTPUT_COPIED_INTO_PLACE) remove_on_close(temporary);
  CloseHandle(temporary);
  if (file.target != -1 && !CloseHandle(system_handle(file.target))) result = OUTPUT_NOT_STORED;
  file.target = -1;
  pending_output = nullptr;
  ReleaseSRWLockExclusive(&temporary_lock);
  SetConsoleCtrlHandler(remove_temporary_and_end, FALSE);
  return result;
}

// Removes the temporary file of an output that will not be completed.
void discard_temporary(OutputFile& file) { end_temporary(file, false); }

// ---- The routes of an output ----

// A device or a pipe, written where it stands.
OutputCreation open_where_it_stands(OutputFile& file, const char* name) {
  HANDLE opened = open_by_name(name, GENERIC_WRITE, OPEN_EXISTING);
  if (opened == INVALID_HANDLE_VALUE) return OUTPUT_NOT_CREATED;
  file.handle = layer_handle(opened);
  file.is_device = true;  // NUL, CON, COM1, a named pipe
  return OUTPUT_CREATED;
}

// Whether the system path names a device (\\.\COM1), never a file on disk.
bool names_device(const wchar_t* path) { return std::wcsncmp(path, L"\\\\.\\", 4) == 0; }

// A file where there is none, named by system_path: made under a temporary name in its folder,
// as creating the file itself would make it, and moved into place when complete.
OutputCreation create_new_file(OutputFile& file, const char* name) {
  if (names_device(system_path)) return open_where_it_stands(file, name);
  std::size_t length = std::wcslen(system_path);
  if (length == 0 || system_path[length - 1] == L'\\' || set_final_path(file, system_path) != 0 ||
      create_temporary(file) == INVALID_HANDLE_VALUE) {
    return OUTPUT_NOT_CREATED;
  }
  file.route = OUTPUT_RENAMED_INTO_PLACE;
  return OUTPUT_CREATED;
}

// Puts the path that the open file is found under in the final path: through links, and with
// its name's case as stored. Where the system cannot tell it (wine tells none longer than 260
// characters), the final path stays the path as given. 0, or -1 when there is none.
int find_final_path(OutputFile& file, HANDLE opened) {
  wchar_t found[SYSTEM_PATH_CAPACITY];
  DWORD length = GetFinalPathNameByHandleW(opened, found, SYSTEM_PATH_CAPACITY, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length > 0 && length < SYSTEM_PATH_CAPACITY) return set_final_path(file, found);
  return file.final_path[0] != L'\0' ? 0 : -1;
}

// Starts the new file that will take the place of the existing one, open for writing in
// writable: made in the folder of its final path, with the file's attributes, and moved over it
// when complete; or, when copied is true, copied over the file itself then, through writable,
// which the output keeps. A folder in which no file can be made leaves the file as it is.
OutputCreation start_replacement(OutputFile& file, HANDLE writable, bool copied) {
  if (find_final_path(file, writable) != 0) return OUTPUT_NOT_CREATED;
  if (create_temporary(file) == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_ACCESS_DENIED ? OUTPUT_FOLDER_READ_ONLY : OUTPUT_NOT_CREATED;
  }
  if (copied) {
    file.route = OUTPUT_COPIED_INTO_PLACE;
    file.target = layer_handle(writable);
    return OUTPUT_CREATED;
  }
  if (take_attributes(system_handle(file.handle), writable) != 0) {
    discard_temporary(file);
    return OUTPUT_NOT_CREATED;
  }
  file.route = OUTPUT_RENAMED_INTO_PLACE;
  return OUTPUT_CREATED;
}

void note_standard_streams(OutputFile& file, HANDLE output) {
  file.is_standard_output = same_disk_file(output, GetStdHandle(STD_OUTPUT_HANDLE));
  file.is_standard_error = same_disk_file(output, GetStdHandle(STD_ERROR_HANDLE));
}

// A copy of the standard handle, or INVALID_HANDLE_VALUE.
HANDLE copy_of_standard_handle(DWORD standard_handle) {
  HANDLE copy;
  return DuplicateHandle(GetCurrentProcess(), GetStdHandle(standard_handle), GetCurrentProcess(), &copy, 0, FALSE,
             DUPLICATE_SAME_ACCESS)
             ? copy
             : INVALID_HANDLE_VALUE;
}

// Writes the output through a copy of the standard handle that leads to it, at that handle's
// place, where opening the file again would empty it.
bool write_through(OutputFile& file, DWORD standard_handle) {
  HANDLE copy = copy_of_standard_handle(standard_handle);
  if (copy == INVALID_HANDLE_VALUE) return false;
  file.handle = layer_handle(copy);
  return true;
}

bool is_read_only(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// An existing file on disk, open in existing. The input named as the output is replaced; any
// other file is written through a standard handle that leads to it, or else replaced. What
// opening the file for writing would refuse, the replacement must not do: a read-only file, one
// this user may not write, one that another program keeps from being written. The input that a
// standard handle leads to is open there, and Windows moves no file over an open one: its new
// contents are copied over it.
OutputCreation replace_file(OutputFile& file, const char* input_name, HANDLE existing) {
  set_final_path(file, system_path);  // the path as given, until the one the file is found under is known
  note_standard_streams(file, existing);
  const bool is_input = is_same_regular_file(existing, input_name);
  const bool standard_stream = file.is_standard_output || file.is_standard_error;
  if (!is_input && ((file.is_standard_output && write_through(file, STD_OUTPUT_HANDLE)) ||
                       (file.is_standard_error && write_through(file, STD_ERROR_HANDLE)))) {
    return OUTPUT_CREATED;
  }
  if (is_read_only(existing)) return OUTPUT_NOT_CREATED;
  const bool copied = is_input && standard_stream;
  HANDLE writable = ReOpenFile(
      existing, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  // A redirection may keep others from writing the file it opened (wine's cmd does): the
  // stream's own handle is then the way to it.
  if (writable == INVALID_HANDLE_VALUE && copied && GetLastError() == ERROR_SHARING_VIOLATION) {
    writable = copy_of_standard_handle(file.is_standard_output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  }
  if (writable == INVALID_HANDLE_VALUE) return OUTPUT_NOT_CREATED;
  file.flushes = is_input;  // the user's only copy
  OutputCreation result = start_replacement(file, writable, copied);
  if (!copied || result != OUTPUT_CREATED) CloseHandle(writable);
  return result;
}

OutputCompletion finish_where_it_stands(OutputFile& file) {
  bool read_write = file.is_device || make_read_write(system_handle(file.handle)) == 0;
  return completion(system_close(file.handle) == 0, read_write);
}

}  // namespace

OutputCreation output_file_create(OutputFile& file, const char* name, const char* input_name) {
  clear_output_file(file);
  HANDLE existing = open_by_name(name, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (existing == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? create_new_file(file, name) : OUTPUT_NOT_CREATED;
  }
  OutputCreation result = GetFileType(existing) == FILE_TYPE_DISK ? replace_file(file, input_name, existing)
                                                                  : open_where_it_stands(file, name);
  CloseHandle(existing);
  return result;
}

OutputCompletion output_file_finish(OutputFile& file) {
  if (file.route == OUTPUT_WRITTEN_WHERE_IT_STANDS) return finish_where_it_stands(file);
  return end_temporary(file, true);
}

void output_file_abandon(OutputFile& file) {
  if (file.route == OUTPUT_WRITTEN_WHERE_IT_STANDS) system_close(file.handle);
  else discard_temporary(file);
}

// The C run-time's own reading of the command line in UTF-16 (msvcrt, and mingw-w64's layer
// over the universal run-time), whose splitting rules its narrow argument list follows too.
extern "C" {
struct StartupInformation {
  int new_mode;
};
int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expand_wildcards, StartupInformation*);
}

void system_take_arguments(int& argc, char**& argv) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  StartupInformation startup = {0};
  // No wildcards are expanded, as none were for the narrow list (mingw-w64's default).
  bool taken = __wgetmainargs(&count, &wide, &environment, 0, &startup) >= 0 && count >= 0 &&
               static_cast<std::size_t>(count) <= MOST_ARGUMENTS;
  std::size_t used = 0;
  for (int index = 0; taken && index < count; ++index) {
    argument_list[index] = argument_bytes + used;
    std::size_t length = take_argument(wide[index], argument_bytes + used, sizeof argument_bytes - used);
    taken = length > 0;
    used += length;
  }
  // Only a command line longer than Windows passes, or no memory left for the run-time's
  // copy, comes here; the program cannot tell its arguments and ends as after any failure.
  if (!taken) ExitProcess(static_cast<UINT>(-1));
  argument_list[count] = nullptr;
  argc = count;
  argv = argument_list;
}

}  // namespace toolset::platform
