#include "paths.h"

#include <cstring>
#include <cwchar>

namespace toolset::platform {

namespace {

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

}  // namespace

// ---- Paths ----

int append_path(wchar_t* path, std::size_t capacity, std::size_t& used, const wchar_t* text) {
  for (; *text != L'\0'; ++text) {
    if (used + 1 >= capacity) return -1;
    path[used++] = *text;
  }
  path[used] = L'\0';
  return 0;
}

SystemPath system_path_of(const char* name) {
  SystemPath path = {};
  wchar_t given_path[SYSTEM_PATH_CAPACITY];     // the name in UTF-16, as given
  wchar_t absolute_path[SYSTEM_PATH_CAPACITY];  // the same made absolute
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, given_path, SYSTEM_PATH_CAPACITY) == 0) return path;
  if (holds_mark(given_path)) return path;
  DWORD length = GetFullPathNameW(given_path, SYSTEM_PATH_CAPACITY, absolute_path, nullptr);
  if (length == 0 || length >= SYSTEM_PATH_CAPACITY) return path;
  const wchar_t* prefix = L"\\\\?\\";
  const wchar_t* rest = absolute_path;
  if (absolute_path[0] == L'\\' && absolute_path[1] == L'\\') {
    bool prefixed = absolute_path[2] == L'?' || absolute_path[2] == L'.';
    prefix = prefixed ? L"" : L"\\\\?\\UNC";
    rest = prefixed ? absolute_path : absolute_path + 1;  // \\server\share becomes \\?\UNC\server\share
  }
  const std::size_t capacity = sizeof path.text / sizeof *path.text;
  std::size_t used = 0;
  if (append_path(path.text, capacity, used, prefix) != 0 || append_path(path.text, capacity, used, rest) != 0) {
    path.text[0] = L'\0';
  }
  return path;
}

bool names_device(const SystemPath& path) { return std::wcsncmp(path.text, L"\\\\.\\", 4) == 0; }

HANDLE open_path(const SystemPath& path, DWORD access, DWORD disposition) {
  if (path.text[0] == L'\0') {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(path.text, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
      FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE open_by_name(const char* name, DWORD access, DWORD disposition) {
  return open_path(system_path_of(name), access, disposition);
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
