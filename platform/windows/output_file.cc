// The output file on Windows: the facts gathered about the file its name leads to, the route
// chosen from them (output_route.h), and the bytes put in place by that route.
#include <cwchar>

#include "output_route.h"
#include "paths.h"
#include "primitives.h"
#include "system_io.h"
#include "temporary_file.h"

namespace toolset::platform {

namespace {

// ---- What a file is, and what it takes ----

// Whether the open file is the named input itself, by any name.
bool is_same_regular_file(HANDLE output, const char* input_name) {
  HANDLE input = open_by_name(input_name, 0, OPEN_EXISTING);
  if (input == INVALID_HANDLE_VALUE) return false;
  bool same = same_disk_file(output, input);
  CloseHandle(input);
  return same;
}

bool is_read_only(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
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
// times stay its own (0 leaves a time unchanged).
Attempt take_attributes(HANDLE file, HANDLE replaced) {
  FILE_BASIC_INFO replaced_info, info = {};
  if (!GetFileInformationByHandleEx(replaced, FileBasicInfo, &replaced_info, sizeof replaced_info)) {
    return Attempt::FAILED;
  }
  info.FileAttributes = settable(replaced_info.FileAttributes);
  return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) ? Attempt::DONE : Attempt::FAILED;
}

// A copy of the standard handle, or INVALID_HANDLE_VALUE.
HANDLE copy_of_standard_handle(DWORD standard_handle) {
  HANDLE copy;
  return DuplicateHandle(GetCurrentProcess(), GetStdHandle(standard_handle), GetCurrentProcess(), &copy, 0, FALSE,
             DUPLICATE_SAME_ACCESS)
             ? copy
             : INVALID_HANDLE_VALUE;
}

// The standard handle whose stream is the output's file.
DWORD stream_of(const OutputFile& file) { return file.is_standard_output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE; }

// ---- The facts ----

// What the gathering holds open of the file that stands under the output's name.
struct Existing {
  HANDLE handle = INVALID_HANDLE_VALUE;    // the file, open for its attributes alone
  HANDLE writable = INVALID_HANDLE_VALUE;  // the file, open for writing: the copy routes' target
};

// Puts the path that the open file is found under in the final path: through links, and with
// its name's case as stored. Where the system cannot tell it (wine tells none longer than 260
// characters), the final path stays the path as given. 0, or -1 when there is none.
int find_final_path(OutputFile& file, HANDLE opened) {
  wchar_t found[SYSTEM_PATH_CAPACITY];
  DWORD length = GetFinalPathNameByHandleW(opened, found, SYSTEM_PATH_CAPACITY, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length > 0 && length < SYSTEM_PATH_CAPACITY) return set_final_path(file, found);
  return file.final_path[0] != L'\0' ? 0 : -1;
}

// Whether another program holds the file open (wine moves no file over a file open anywhere,
// Windows none over one open without leave to remove it): such a file may only be written over.
// Seen before this program opens the file for anything but its attributes.
bool held_open_elsewhere(const OutputFile& file) {
  HANDLE probe = CreateFileW(file.final_path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(probe);
  return false;
}

// Opens the file for writing, where opening it would be allowed: not a read-only file, one this
// user may not write, one that another program keeps from being written. A redirection may keep
// others from writing the input it opened (wine's cmd does): the stream's own handle is then the
// way to it.
void open_for_writing(const OutputFile& file, OutputFacts& facts, Existing& existing) {
  existing.writable = ReOpenFile(
      existing.handle, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (existing.writable == INVALID_HANDLE_VALUE && facts.standard_stream && GetLastError() == ERROR_SHARING_VIOLATION) {
    existing.writable = copy_of_standard_handle(stream_of(file));
  }
  if (existing.writable != INVALID_HANDLE_VALUE) facts.access = OutputAccess::WRITABLE;
}

// The facts of a file on disk, open in existing.handle. The input that a standard stream leads
// to is open there, and so held open elsewhere; any other file the stream leads to is written
// through it.
void look_at_the_file(OutputFile& file, OutputFacts& facts, const char* input_name, Existing& existing) {
  file.is_standard_output = same_disk_file(existing.handle, GetStdHandle(STD_OUTPUT_HANDLE));
  file.is_standard_error = same_disk_file(existing.handle, GetStdHandle(STD_ERROR_HANDLE));
  facts.standard_stream = file.is_standard_output || file.is_standard_error;
  facts.is_input = is_same_regular_file(existing.handle, input_name);
  if ((facts.standard_stream && !facts.is_input) || is_read_only(existing.handle)) return;
  if (find_final_path(file, existing.handle) != 0) {
    facts.kind = OutputKind::UNREACHABLE;
    return;
  }
  facts.open_elsewhere = facts.standard_stream || held_open_elsewhere(file);
  open_for_writing(file, facts, existing);
}

// The facts of the file the name leads to, as the route needs them: what stands under the
// path (a device, a pipe, a file on disk, or nothing); of a file on disk, what may be done to
// it; then, where a route through a temporary file is still open, the temporary file itself,
// with the attributes of the file it replaces where it is to be moved over it.
OutputFacts gather_facts(OutputFile& file, const char* name, const char* input_name, Existing& existing) {
  OutputFacts facts;
  const SystemPath path = system_path_of(name);
  existing.handle = open_path(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  // The path as given is the final path until the one the file is found under is known.
  if (existing.handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return facts;
    std::size_t length = std::wcslen(path.text);
    if (names_device(path)) facts.kind = OutputKind::DEVICE_OR_PIPE;
    else if (length > 0 && path.text[length - 1] != L'\\' && set_final_path(file, path.text) == 0) {
      facts.kind = OutputKind::NOTHING;
    }
  } else if (GetFileType(existing.handle) != FILE_TYPE_DISK) {
    facts.kind = OutputKind::DEVICE_OR_PIPE;
  } else {
    facts.kind = OutputKind::FILE_ON_DISK;
    set_final_path(file, path.text);
    look_at_the_file(file, facts, input_name, existing);
  }
  if (!temporary_file_may_serve(facts)) return facts;
  facts.temporary = make_temporary(file);
  if (facts.kind == OutputKind::FILE_ON_DISK && facts.temporary == Attempt::DONE && !facts.open_elsewhere) {
    facts.identity = take_attributes(system_handle(file.handle), existing.writable);
  }
  return facts;
}

// ---- Opening the output by its route ----

// A device or a pipe, written where it stands.
OutputCreation open_where_it_stands(OutputFile& file, const char* name) {
  HANDLE opened = open_by_name(name, GENERIC_WRITE, OPEN_EXISTING);
  if (opened == INVALID_HANDLE_VALUE) return OUTPUT_NOT_CREATED;
  file.handle = layer_handle(opened);
  file.is_device = true;  // NUL, CON, COM1, a named pipe
  return OUTPUT_CREATED;
}

// Writes the output through a copy of the standard handle that leads to it, at that handle's
// place, where opening the file again would empty it.
OutputCreation write_through_stream(OutputFile& file) {
  HANDLE copy = copy_of_standard_handle(stream_of(file));
  if (copy == INVALID_HANDLE_VALUE) return OUTPUT_NOT_CREATED;
  file.handle = layer_handle(copy);
  return OUTPUT_CREATED;
}

// The copy routes write over the file through the handle that the gathering opened for writing,
// which the output keeps.
OutputCreation open_by_route(OutputFile& file, const char* name, Existing& existing) {
  switch (file.route) {
    case OUTPUT_REFUSED: break;
    case OUTPUT_REFUSED_FOLDER_READ_ONLY: return OUTPUT_FOLDER_READ_ONLY;
    case OUTPUT_WRITTEN_WHERE_IT_STANDS: return open_where_it_stands(file, name);
    case OUTPUT_WRITTEN_THROUGH_STREAM: return write_through_stream(file);
    case OUTPUT_RENAMED_INTO_PLACE: return OUTPUT_CREATED;
    case OUTPUT_COPIED_INTO_PLACE:
    case OUTPUT_COPIED_FROM_MEMORY:
      file.target = layer_handle(existing.writable);
      existing.writable = INVALID_HANDLE_VALUE;
      return OUTPUT_CREATED;
  }
  return OUTPUT_NOT_CREATED;
}

// Whether the route writes the output into its temporary file.
bool writes_temporary_file(OutputRoute route) {
  return route == OUTPUT_RENAMED_INTO_PLACE || route == OUTPUT_COPIED_INTO_PLACE;
}

void close_if_open(HANDLE handle) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

}  // namespace

OutputCreation output_file_create(OutputFile& file, const char* name, const char* input_name) {
  clear_output_file(file);
  file.final_path[0] = L'\0';
  Existing existing;
  OutputFacts facts = gather_facts(file, name, input_name, existing);
  file.route = choose_output_route(facts);
  file.flushes = facts.is_input;  // the user's only copy
  OutputCreation result = open_by_route(file, name, existing);
  bool temporary_made = facts.temporary == Attempt::DONE;
  if (temporary_made && (result != OUTPUT_CREATED || !writes_temporary_file(file.route))) end_temporary(file, false);
  close_if_open(existing.writable);
  close_if_open(existing.handle);
  return result;
}

namespace {

// ---- Completing the output ----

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

// The length of the complete new contents, held in memory or in the temporary file; -1 where it
// cannot be told.
LONGLONG new_length(const OutputFile& file) {
  if (file.route == OUTPUT_COPIED_FROM_MEMORY) return static_cast<LONGLONG>(file.held_length);
  LARGE_INTEGER length;
  return GetFileSizeEx(system_handle(file.handle), &length) ? length.QuadPart : -1;
}

// Copies the new contents from start to end over the same place in the file itself: 0, or -1.
int copy_range(const OutputFile& file, LONGLONG start, LONGLONG end) {
  HANDLE target = system_handle(file.target);
  if (file.route == OUTPUT_COPIED_FROM_MEMORY) {
    return write_all_at(target, file.held + start, static_cast<DWORD>(end - start), start);
  }
  char bytes[COPY_PIECE];
  while (start < end) {
    DWORD wanted = static_cast<DWORD>(end - start < COPY_PIECE ? end - start : COPY_PIECE);
    OVERLAPPED place = at_offset(start);
    DWORD count = 0;
    if (!ReadFile(system_handle(file.handle), bytes, wanted, &count, &place) || count == 0 ||
        write_all_at(target, bytes, count, start) != 0) {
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

// Copies the complete new contents over the file itself. What grows the file is written first,
// past its old end, so that a full disk fails the run before a byte of the old contents is
// overwritten (the file is then cut back to its old length); the overwrite itself goes into the
// file's own clusters. 0, or -1.
int copy_into_place(const OutputFile& file) {
  HANDLE target = system_handle(file.target);
  LARGE_INTEGER old;
  LONGLONG length = new_length(file);
  if (length < 0 || !GetFileSizeEx(target, &old)) return -1;
  if (length > old.QuadPart && copy_range(file, old.QuadPart, length) != 0) {
    cut_to(target, old.QuadPart);
    return -1;
  }
  if (copy_range(file, 0, length < old.QuadPart ? length : old.QuadPart) != 0) return -1;
  if (length < old.QuadPart && cut_to(target, length) != 0) return -1;
  return file.flushes && !FlushFileBuffers(target) ? -1 : 0;
}

OutputCompletion completion(bool stored, bool read_write) {
  if (!stored) return OUTPUT_NOT_STORED;
  return read_write ? OUTPUT_STORED : OUTPUT_STORED_MODE_KEPT;
}

OutputCompletion finish_where_it_stands(OutputFile& file) {
  bool read_write = file.is_device || make_read_write(system_handle(file.handle)) == 0;
  return completion(system_close(file.handle) == 0, read_write);
}

// Moves the complete temporary file over the final path. The attributes are set on the open
// file before the move, so that nothing after it looks a name up; the input is flushed to the
// disk before it, and moved through to the disk.
OutputCompletion finish_renamed(OutputFile& file) {
  HANDLE temporary = system_handle(file.handle);
  bool read_write = make_read_write(temporary) == 0;
  bool stored = !file.flushes || FlushFileBuffers(temporary);
  stored = end_temporary(file, stored) == 0;
  return completion(stored, read_write);
}

// Copies the complete contents over the file itself, console events held back meanwhile, so
// that none ends the program half way.
OutputCompletion finish_copied(OutputFile& file) {
  hold_console_events();
  bool stored = copy_into_place(file) == 0;
  bool read_write = make_read_write(system_handle(file.target)) == 0;
  stored = system_close(file.target) == 0 && stored;
  file.target = -1;
  release_console_events();
  if (file.route == OUTPUT_COPIED_INTO_PLACE) end_temporary(file, false);
  return completion(stored, read_write);
}

}  // namespace

OutputCompletion output_file_finish(OutputFile& file) {
  switch (file.route) {
    case OUTPUT_RENAMED_INTO_PLACE: return finish_renamed(file);
    case OUTPUT_COPIED_INTO_PLACE:
    case OUTPUT_COPIED_FROM_MEMORY: return finish_copied(file);
    case OUTPUT_WRITTEN_WHERE_IT_STANDS:
    case OUTPUT_WRITTEN_THROUGH_STREAM: return finish_where_it_stands(file);
    case OUTPUT_REFUSED:
    case OUTPUT_REFUSED_FOLDER_READ_ONLY: break;
  }
  return OUTPUT_NOT_STORED;
}

void output_file_abandon(OutputFile& file) {
  if (file.target != -1) system_close(file.target);
  file.target = -1;
  if (writes_temporary_file(file.route)) end_temporary(file, false);
  else if (file.handle != -1) system_close(file.handle);
}

}  // namespace toolset::platform
