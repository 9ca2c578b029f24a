// Where a name leads on Windows: the arguments taken in the ANSI code page without look-alikes,
// and the names among them turned into the paths the system takes, each path a value of its
// own.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "system_io.h"

namespace toolset::platform {

// Room for the longest prefix a path gets in front of its absolute form.
constexpr std::size_t PREFIX_ROOM = 8;

// A path in the form the system takes: absolute, in UTF-16, in the \\?\ form that passes the
// 260-character limit of ordinary paths; empty where the name gives none.
struct SystemPath {
  wchar_t text[SYSTEM_PATH_CAPACITY + PREFIX_ROOM];
};

// The path of a name as the command line delivers it (ANSI code page). Device names (\\.\NUL)
// and paths already in the \\?\ form stay as they are. Empty where the name is too long or
// holds the mark of a character its argument's code page lacks.
SystemPath system_path_of(const char* name);

// Whether the path names a device (\\.\COM1), never a file on disk.
bool names_device(const SystemPath& path);

// Appends the text at used, keeping the terminator within capacity: 0, or -1 when it does not fit.
int append_path(wchar_t* path, std::size_t capacity, std::size_t& used, const wchar_t* text);

// Opens the file at the path with the access and disposition; sharing everything, as files are
// shared where there are no locks. A folder cannot be opened this way (no backup semantics).
HANDLE open_path(const SystemPath& path, DWORD access, DWORD disposition);

// The same for a name as the command line delivers it; ERROR_INVALID_NAME where it gives no path.
HANDLE open_by_name(const char* name, DWORD access, DWORD disposition);

}  // namespace toolset::platform
