// The operating-system services the programs use: console handles, reading files, creating
// the output file and changing its mode. One implementation per platform; nothing above this
// layer touches the system directly.
#pragma once

#include <cstddef>

constexpr int STANDARD_INPUT_HANDLE = 0;
constexpr int STANDARD_OUTPUT_HANDLE = 1;
constexpr int STANDARD_ERROR_HANDLE = 2;

// Readies the process before anything else runs. A standard handle the program was started
// without keeps its place as a handle that cannot carry its stream (the null device, opened
// the other way round), so that no file the program opens takes that place and receives
// console text; a write to it fails as it would have failed, and a name that leads to it
// (/dev/stdout, /dev/fd/1, /proc/self/fd/1) opens nothing. A write beyond the file-size limit
// fails like any other failed write instead of ending the process.
void system_prepare_process();

// For programs whose product is a file and whose console only reports: a write to a pipe that
// nobody reads any more fails like any other failed write instead of ending the process.
void system_ignore_broken_pipes();

// Replaces the arguments main received by the program's own. Elsewhere they stay as they are.
// On Windows they are read again from the UTF-16 command line, split as the C run-time split
// them, and each character is converted to the ANSI code page (that of the names) only when it
// converts exactly, never to a look-alike: a character the code page lacks becomes "?". No
// character of a Windows file name is "?", so a name that holds one opens no file, neither
// for reading nor for writing, and messages show the name with the "?".
void system_take_arguments(int* argc, char*** argv);

// Whether the two handles lead to the same stored file or the same pipe. Never for a
// character device such as a terminal or the null device, which keeps nothing.
bool system_same_storage(int handle, int other_handle);

// Whether the handle is a terminal (console) rather than a file or a pipe.
bool system_is_terminal(int handle);

// Whether the user's terminals show UTF-8. On POSIX systems, unless the locale that the
// environment names for LC_CTYPE (the first non-empty of LC_ALL, LC_CTYPE and LANG) names
// another character set (locale_name_shows_utf8); terminals are UTF-8 today, also where the
// locale is C or POSIX or none is set. On Windows always: a console is written in UTF-16,
// converted from UTF-8 (system_write_terminal).
bool system_terminal_shows_utf8(void);

// Whether a terminal in the locale so named shows UTF-8: its name names no character set
// ("C", "POSIX", "ja_JP"), or UTF-8 ("ja_JP.UTF-8", "C.utf8") in its codeset part, the text
// after the dot and before any "@".
bool locale_name_shows_utf8(const char* name);

// Whether the byte begins a double-byte character in the encoding of file names, so that a scan
// of a name steps over the byte after it. On Windows names come in the ANSI code page, whose
// second bytes may be 5CH, the backslash (in Shift-JIS: 表, ソ, 能, 十, 予...); elsewhere never,
// names being UTF-8, in which no byte of a character above ASCII stands for "/", "\" or ".".
bool system_is_lead_byte(unsigned char byte);

// Where a text written to a terminal comes from, which tells its encoding where the system
// converts terminal text (Windows).
enum TextSource {
  OWN_TEXT,      // the program's own texts: ASCII, and UTF-8 for a terminal that shows it
  OUTSIDE_TEXT,  // file names, option letters and source lines, as they came to the program
};

// Writes all bytes, retrying after partial writes; 0, or -1 when the system refused.
int system_write_all(int handle, const void* bytes, std::size_t length);

// A stretch of text that came from one source, up to `end`, counted from the start of the
// text it is part of.
struct TextRun {
  std::size_t end;
  TextSource source;
};

// Writes the first length bytes of the text to a terminal, in one system call where they fit
// the system's limits; runs tells where each stretch of it came from, in order, the last one
// reaching length or beyond. On POSIX systems the bytes go as they are. On Windows the text is
// converted to UTF-16 and written with WriteConsoleW, so that it shows whatever the console's
// code page: the program's own text from UTF-8, outside text from the ANSI code page (that of
// the command line and of file names). A character that the end of the bytes cuts off is left
// for the next call; one that the end of an earlier stretch cuts off is left out. Returns the
// number of bytes written, or -1 when the system refused.
long system_write_terminal(int handle, const char* text, std::size_t length, const TextRun* runs);

// Opens an existing file for reading, without translation. A directory cannot be opened, nor
// the stand-in of a standard handle the program was started without. Returns the handle, or -1.
int system_open_for_reading(const char* path);

// Reads at most length bytes: the count read, 0 at the end of the file, -1 on failure.
long system_read(int handle, void* bytes, std::size_t length);

// Reads until length bytes have come or the file ends: the count read, -1 on failure.
long system_read_all(int handle, void* bytes, std::size_t length);

// Moves to the end of the file and returns the position reached (the length), or -1.
long system_seek_to_end(int handle);

// Moves back to the start of the file: 0, or -1.
int system_seek_to_start(int handle);

// 0, or -1 when the system reports a failure (for an output file: data not stored).
int system_close(int handle);

// Longest path the output steps handle, terminator included.
constexpr std::size_t SYSTEM_PATH_CAPACITY = 4096;

// Characters of the paths the system itself takes: on Windows UTF-16, the only form whose paths
// may pass 260 characters; elsewhere bytes.
#ifdef _WIN32
using SystemPathChar = wchar_t;
#else
using SystemPathChar = char;
#endif

// How an output's bytes reach it.
enum OutputRoute {
  OUTPUT_WRITTEN_WHERE_IT_STANDS,  // a device, a pipe or a standard stream's own file, written through its handle
  OUTPUT_RENAMED_INTO_PLACE,       // a file on disk: written under temporary_path, renamed over final_path
  OUTPUT_COPIED_INTO_PLACE,        // a file that no new file may stand in for: written under temporary_path, then
                                   // copied over the file itself once the whole of it is known to fit
};

// An output file being written. A file on disk, new or not, is written under a temporary name
// in its folder and renamed over its name only when it is complete, so that a failed run leaves
// the file as it was (or none where there was none) and runs side by side each leave a whole
// file. The file the program has just read is flushed to the disk before the rename and its
// folder after it (on Windows: moved through to the disk). A file that exists keeps its owner,
// group and permission bits, and on POSIX systems its access control list and user.* extended
// attributes, on Windows its attributes; where only the superuser could give a new file that
// owner or group, or where the file is a mount point of its own, the complete new contents are
// copied over the file instead, as they are on Windows, which moves no file over an open one,
// over the input that a standard stream leads to and over a file that another program holds
// open. An output that is a device, a pipe or the file or pipe of standard output or standard
// error is written where it stands, through that handle for a standard stream, never opened
// again and emptied.
struct OutputFile {
  int handle;  // what the bytes are written to
  OutputRoute route;
  bool flushes;             // the input replaced: flushed to the disk before and after it is put in place
  bool is_standard_output;  // the file or pipe that standard output leads to
  bool is_standard_error;   // the file or pipe that standard error leads to
  bool is_device;           // a device (the null device, a terminal), whose mode is left alone
  int folder;               // POSIX systems: the file's open folder, in which the two paths are names
  int target;               // OUTPUT_COPIED_INTO_PLACE: the file itself, open for writing
  SystemPathChar final_path[SYSTEM_PATH_CAPACITY];
  SystemPathChar temporary_path[SYSTEM_PATH_CAPACITY + 16];
};

enum OutputCreation {
  OUTPUT_CREATED,
  OUTPUT_NOT_CREATED,       // cannot be created or opened for writing, a write-protected, append-only or
                            // immutable file (or one in such a folder), a standard handle the program was
                            // started without, or a file whose identity a new one cannot take, included
  OUTPUT_FOLDER_READ_ONLY,  // an existing file, writable itself, cannot be replaced: no new file fits in its folder
};

// Creates the output for writing without translation. input_name is the file the program read,
// to recognise an output that is the same file. An existing file that this user could not open
// for writing is refused, also when it is the input.
OutputCreation output_file_create(OutputFile* file, const char* name, const char* input_name);

// Writes all bytes: 0, or -1 when not all of them were written.
int output_file_write(OutputFile* file, const void* bytes, std::size_t length);

enum OutputCompletion {
  OUTPUT_STORED,            // under its name, readable and writable by its owner
  OUTPUT_STORED_MODE_KEPT,  // under its name, but it could not be made readable and writable
  OUTPUT_NOT_STORED,        // the data did not reach the file; it is as it was
};

// Completes a written output: makes it readable and writable by its owner (a device is left
// alone), then closes it and puts it in place. Once the new file stands under its name the
// output is stored: a folder that cannot be flushed after the rename changes nothing.
OutputCompletion output_file_finish(OutputFile* file);

// Closes an output after a failed write: a file on disk is left as it was, or not made at all;
// a device or a pipe keeps what was written.
void output_file_abandon(OutputFile* file);
