#include "temporary_file.h"

#include <cwchar>

#include "primitives.h"

namespace toolset::platform {

int set_final_path(OutputFile& file, const wchar_t* path) {
  std::size_t used = 0;
  if (append_path(file.final_path, SYSTEM_PATH_CAPACITY, used, path) == 0) return 0;
  file.final_path[0] = L'\0';
  return -1;
}

namespace {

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
  return append_path(file.temporary_path, capacity, used, name);
}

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

}  // namespace

// The handler stands from before the file's creation until the file is gone. It is never put
// up or taken down with the lock held, as the system holds a lock of its own while a handler
// runs.
Attempt make_temporary(OutputFile& file) {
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
  if (created != INVALID_HANDLE_VALUE) return Attempt::DONE;
  SetConsoleCtrlHandler(remove_temporary_and_end, FALSE);
  return error == ERROR_ACCESS_DENIED ? Attempt::REFUSED : Attempt::FAILED;
}

void hold_console_events() { AcquireSRWLockExclusive(&temporary_lock); }

void release_console_events() { ReleaseSRWLockExclusive(&temporary_lock); }

int end_temporary(OutputFile& file, bool keep) {
  hold_console_events();
  HANDLE temporary = system_handle(file.handle);
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (file.flushes ? MOVEFILE_WRITE_THROUGH : 0);
  bool moved = keep && MoveFileExW(file.temporary_path, file.final_path, flags);
  if (!moved) remove_on_close(temporary);
  CloseHandle(temporary);
  file.handle = -1;
  pending_output = nullptr;
  release_console_events();
  SetConsoleCtrlHandler(remove_temporary_and_end, FALSE);
  return moved ? 0 : -1;
}

}  // namespace toolset::platform
