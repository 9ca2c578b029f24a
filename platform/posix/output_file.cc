// The output file on POSIX systems: the facts gathered about the file its name leads to, the
// route chosen from them (output_route.h), and the bytes put in place by that route.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file_identity.h"
#include "output_route.h"
#include "paths.h"
#include "primitives.h"
#include "system_io.h"
#include "temporary_file.h"

namespace toolset::platform {

namespace {

// ---- The facts ----

// What the gathering holds open or knows of the file that stands under the output's name.
struct Existing {
  int handle = -1;     // the file, open to read its flags, attributes and list
  struct stat status;  // as the system looked it up by the output's name first
  struct stat found;   // as it stands now, open in handle
};

// Whether the standard handle may be written: one opened for reading only is no way to the file
// it leads to.
bool may_write_through(int standard_handle) {
  int flags = fcntl(standard_handle, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

// Notes which standard streams lead to the file or pipe, and whether one of them is a way to it.
void note_standard_streams(OutputFile& file, OutputFacts& facts, const struct stat& status) {
  file.is_standard_output = leads_to(STANDARD_OUTPUT_HANDLE, status);
  file.is_standard_error = leads_to(STANDARD_ERROR_HANDLE, status);
  facts.standard_stream = (file.is_standard_output && may_write_through(STANDARD_OUTPUT_HANDLE)) ||
                          (file.is_standard_error && may_write_through(STANDARD_ERROR_HANDLE));
}

bool is_input(const struct stat& status, const char* input_name) {
  struct stat input_status;
  return stat(input_name, &input_status) == 0 && status.st_dev == input_status.st_dev &&
         status.st_ino == input_status.st_ino;
}

// Opens the file found in file.folder, to read its flags, extended attributes and list: for
// reading, or for writing where this user may only write it.
int open_found_file(const OutputFile& file) {
  int handle = openat(file.folder, file.final_path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0 && errno == EACCES) handle = openat(file.folder, file.final_path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  return handle;
}

// Whether this user could open the file found for writing.
OutputAccess access_to(const OutputFile& file) {
  if (faccessat(file.folder, file.final_path, W_OK, AT_EACCESS) == 0) return OutputAccess::WRITABLE;
  return errno == EROFS ? OutputAccess::READ_ONLY_FILE_SYSTEM : OutputAccess::NOT_WRITABLE;
}

// The facts of the file that stands in file.folder, open in existing.handle: whether this user
// could open it for writing, and its flags and its folder's. What cannot be read makes it
// unreachable.
void read_what_may_be_done(const OutputFile& file, OutputFacts& facts, const Existing& existing) {
  Flags of_file = {}, of_folder = {};
  if (read_flags(existing.handle, of_file) != 0 || read_flags(file.folder, of_folder) != 0) {
    facts.kind = OutputKind::UNREACHABLE;
    return;
  }
  facts.access = access_to(file);
  facts.protected_by_flag = of_file.append_only_or_immutable || of_folder.append_only_or_immutable;
  facts.mount_point = of_file.mount_point;
}

// Follows the name to its folder and its own name there, and opens the file that stands there
// now. Another run may have put a file there since the first look, or replaced the one there:
// a file found where none was takes the rules of a new file; one that replaced the file found
// first is taken for it, its facts read from what stands there.
void look_where_it_leads(
    OutputFile& file, OutputFacts& facts, const char* name, const char* input_name, Existing& existing) {
  switch (follow_path(name, file.folder, file.final_path, existing.found)) {
    case Found::NOTHING: facts.kind = OutputKind::NOTHING; return;
    case Found::FILE: break;
    case Found::STAND_IN:
    case Found::FAILURE: facts.kind = OutputKind::UNREACHABLE; return;
  }
  if (facts.kind == OutputKind::NOTHING) return;
  existing.handle = open_found_file(file);
  if (existing.handle < 0 || fstat(existing.handle, &existing.found) != 0 || !S_ISREG(existing.found.st_mode)) {
    facts.kind = OutputKind::UNREACHABLE;
    return;
  }
  if (!same_storage(existing.found, existing.status)) facts.is_input = is_input(existing.found, input_name);
  read_what_may_be_done(file, facts, existing);
}

// The permissions that creating a file gives it, less the umask.
constexpr mode_t NEW_FILE_PERMISSIONS = 0666;

// Makes the temporary file: as creating the file itself would make it where there is none; else
// readable and writable by its owner alone until it takes the identity of the file it replaces.
void make_the_temporary_file(OutputFile& file, OutputFacts& facts, const Existing& existing) {
  const bool replaces = facts.kind == OutputKind::FILE_ON_DISK;
  facts.temporary = make_temporary(file, replaces ? S_IRUSR | S_IWUSR : NEW_FILE_PERMISSIONS);
  if (replaces && facts.temporary == Attempt::DONE) {
    facts.identity = take_identity(file.handle, existing.handle, existing.found);
  }
}

// The facts of the file the name leads to, as the route needs them: first what the system's own
// look-up finds (a device or a pipe is written where it stands, the file of a standard stream
// through it); then where the name leads, one link at a time, and what may be done to the file
// there; then, where a route through a temporary file is still open, the temporary file itself.
OutputFacts gather_facts(OutputFile& file, const char* name, const char* input_name, Existing& existing) {
  OutputFacts facts;
  if (leads_to_stand_in(name)) return facts;
  if (stat(name, &existing.status) == 0) {
    note_standard_streams(file, facts, existing.status);
    if (!S_ISREG(existing.status.st_mode)) {
      facts.kind = OutputKind::DEVICE_OR_PIPE;
      return facts;
    }
    facts.kind = OutputKind::FILE_ON_DISK;
    facts.is_input = is_input(existing.status, input_name);
    // A standard stream's own handle leads to the file: no name is looked up, unless it is replaced.
    if (facts.standard_stream && !facts.is_input) return facts;
  } else if (errno == ENOENT) {
    facts.kind = OutputKind::NOTHING;
  } else {
    return facts;
  }
  look_where_it_leads(file, facts, name, input_name, existing);
  if (temporary_file_may_serve(facts)) make_the_temporary_file(file, facts, existing);
  return facts;
}

// ---- Opening the output by its route ----

// A device or a pipe, written where it stands.
OutputCreation open_where_it_stands(OutputFile& file, const char* name) {
  do {
    file.handle = open(name, O_WRONLY | O_TRUNC | O_CLOEXEC);
  } while (file.handle < 0 && errno == EINTR);
  if (file.handle < 0) return OUTPUT_NOT_CREATED;
  file.is_device = is_device(file.handle);
  return OUTPUT_CREATED;
}

// Writes the output through the standard handle that leads to it, at that handle's place and in
// its mode (appending stays appending), where opening the file again would empty it.
OutputCreation write_through_stream(OutputFile& file) {
  int stream = file.is_standard_output && may_write_through(STANDARD_OUTPUT_HANDLE) ? STANDARD_OUTPUT_HANDLE
                                                                                    : STANDARD_ERROR_HANDLE;
  file.handle = fcntl(stream, F_DUPFD_CLOEXEC, STANDARD_ERROR_HANDLE + 1);
  if (file.handle < 0) return OUTPUT_NOT_CREATED;
  file.is_device = is_device(file.handle);
  return OUTPUT_CREATED;
}

// Opens the file itself for writing, over which the new contents are copied once complete.
OutputCreation open_target(OutputFile& file) {
  file.target = openat(file.folder, file.final_path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  return file.target >= 0 ? OUTPUT_CREATED : OUTPUT_NOT_CREATED;
}

OutputCreation open_by_route(OutputFile& file, const char* name) {
  switch (file.route) {
    case OUTPUT_REFUSED: break;
    case OUTPUT_REFUSED_FOLDER_READ_ONLY: return OUTPUT_FOLDER_READ_ONLY;
    case OUTPUT_WRITTEN_WHERE_IT_STANDS: return open_where_it_stands(file, name);
    case OUTPUT_WRITTEN_THROUGH_STREAM: return write_through_stream(file);
    case OUTPUT_RENAMED_INTO_PLACE: return OUTPUT_CREATED;
    case OUTPUT_COPIED_INTO_PLACE:
    case OUTPUT_COPIED_FROM_MEMORY: return open_target(file);
  }
  return OUTPUT_NOT_CREATED;
}

// Whether the route writes the output into its temporary file.
bool writes_temporary_file(OutputRoute route) {
  return route == OUTPUT_RENAMED_INTO_PLACE || route == OUTPUT_COPIED_INTO_PLACE;
}

OutputCreation create_output(OutputFile& file, const char* name, const char* input_name) {
  Existing existing;
  OutputFacts facts = gather_facts(file, name, input_name, existing);
  close_handle(existing.handle);
  file.route = choose_output_route(facts);
  file.flushes = facts.is_input;  // the user's only copy
  OutputCreation result = open_by_route(file, name);
  bool temporary_made = facts.temporary == Attempt::DONE;
  if (temporary_made && (result != OUTPUT_CREATED || !writes_temporary_file(file.route))) end_temporary(file, false);
  return result;
}

}  // namespace

OutputCreation output_file_create(OutputFile& file, const char* name, const char* input_name) {
  clear_output_file(file);
  OutputCreation result = create_output(file, name, input_name);
  if (result != OUTPUT_CREATED) close_handle(file.folder);
  return result;
}

namespace {

// ---- Completing the output ----

// Makes the open file readable and writable by its owner, keeping every other permission: 0,
// or -1.
int make_read_write(int handle) {
  struct stat status;
  if (fstat(handle, &status) != 0) return -1;
  const mode_t read_write = S_IRUSR | S_IWUSR;
  if ((status.st_mode & read_write) == read_write) return 0;
  return fchmod(handle, (status.st_mode & 07777) | read_write);
}

// The length of the complete new contents, held in memory or in the temporary file; -1 where it
// cannot be told.
off_t new_length(const OutputFile& file) {
  if (file.route == OUTPUT_COPIED_FROM_MEMORY) return static_cast<off_t>(file.held_length);
  struct stat status;
  return fstat(file.handle, &status) == 0 ? status.st_size : -1;
}

// Copies the new contents from start to end over the same place in the file itself: 0, or -1.
int copy_range(const OutputFile& file, off_t start, off_t end) {
  if (file.route == OUTPUT_COPIED_FROM_MEMORY) {
    return write_all_at(file.target, file.held + start, static_cast<std::size_t>(end - start), start);
  }
  char bytes[1 << 14];
  while (start < end) {
    std::size_t length = static_cast<std::size_t>(std::min<off_t>(end - start, sizeof bytes));
    ssize_t count = pread(file.handle, bytes, length, start);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0 || write_all_at(file.target, bytes, static_cast<std::size_t>(count), start) != 0) return -1;
    start += count;
  }
  return 0;
}

// Cuts the file to the length, as far as the system lets it.
void cut_to(int handle, off_t length) {
  while (ftruncate(handle, length) != 0 && errno == EINTR) {}
}

// Copies the complete new contents over the file itself. What grows the file is written first,
// past its old end, so that a full disk fails the run before a byte of the old contents is
// overwritten (the file is then cut back to its old length); the overwrite itself goes into the
// file's own blocks. 0, or -1.
int copy_into_place(const OutputFile& file) {
  struct stat old;
  off_t length = new_length(file);
  if (length < 0 || fstat(file.target, &old) != 0) return -1;
  if (length > old.st_size && copy_range(file, old.st_size, length) != 0) {
    cut_to(file.target, old.st_size);
    return -1;
  }
  if (copy_range(file, 0, std::min(old.st_size, length)) != 0) return -1;
  if (length < old.st_size && ftruncate(file.target, length) != 0) return -1;
  return file.flushes && fsync(file.target) != 0 ? -1 : 0;
}

OutputCompletion completion(bool stored, bool read_write) {
  if (!stored) return OUTPUT_NOT_STORED;
  return read_write ? OUTPUT_STORED : OUTPUT_STORED_MODE_KEPT;
}

OutputCompletion finish_where_it_stands(OutputFile& file) {
  bool read_write = file.is_device || make_read_write(file.handle) == 0;
  return completion(system_close(file.handle) == 0, read_write);
}

// The mode is set on the open file before the rename, so that nothing after it looks a name up.
OutputCompletion finish_renamed(OutputFile& file) {
  bool read_write = make_read_write(file.handle) == 0;
  bool stored = !file.flushes || fsync(file.handle) == 0;  // the data reach the disk before the name does
  stored = end_temporary(file, stored) == 0;
  // Renamed, the new contents stand under the file's name, and the run has succeeded. The folder
  // is flushed so that the new name survives a power loss; one that cannot be flushed (opened
  // only as a place, or on a file system that flushes no folder) is left as it is.
  if (stored && file.flushes) fsync(file.folder);
  return completion(stored, read_write);
}

OutputCompletion finish_copied(OutputFile& file) {
  bool stored = copy_into_place(file) == 0;
  bool read_write = make_read_write(file.target) == 0;
  stored = system_close(file.target) == 0 && stored;
  file.target = -1;
  if (file.route == OUTPUT_COPIED_INTO_PLACE) end_temporary(file, false);
  return completion(stored, read_write);
}

OutputCompletion finish(OutputFile& file) {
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

}  // namespace

OutputCompletion output_file_finish(OutputFile& file) {
  OutputCompletion result = finish(file);
  close_handle(file.folder);
  return result;
}

void output_file_abandon(OutputFile& file) {
  close_handle(file.target);
  if (writes_temporary_file(file.route)) end_temporary(file, false);
  else close_handle(file.handle);
  close_handle(file.folder);
}

}  // namespace toolset::platform
