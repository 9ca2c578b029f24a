// The operating-system services the programs use: console handles, reading files, creating
// the output file and changing its mode. One implementation per platform; nothing above this
// layer touches the system directly.
#pragma once

#include <cstddef>

namespace toolset::platform {

constexpr int STANDARD_INPUT_HANDLE = 0;
constexpr int STANDARD_OUTPUT_HANDLE = 1;
constexpr int STANDARD_ERROR_HANDLE = 2;

// Readies the process before anything else runs. A standard handle the program was started
// without gets a stand-in that no file the program opens can replace; writing to it fails, and
// a name that leads to it (/dev/stdout, /dev/fd/1, /proc/self/fd/1) opens nothing. A write past
// the file-size limit fails instead of ending the process.
void system_prepare_process();

// For programs whose product is a file and whose console only reports: a write to a pipe that
// nobody reads any more fails like any other failed write instead of ending the process.
void system_ignore_broken_pipes();

// On Windows, replaces the arguments by the UTF-16 command line converted exactly to the ANSI
// code page: a character the code page lacks becomes "?", which opens no file, so that no
// look-alike name is ever read or written. Elsewhere the arguments stay as they are.
void system_take_arguments(int& argc, char**& argv);

// Whether the two handles lead to the same stored file or the same pipe. Never for a
// character device such as a terminal or the null device, which keeps nothing.
bool system_same_storage(int handle, int other_handle);

// Whether the handle is a terminal (console) rather than a file or a pipe.
bool system_is_terminal(int handle);

// Whether the user's terminals show UTF-8: unless the locale of LC_CTYPE names another
// character set (locale_name_shows_utf8); on Windows always, a console being written in UTF-16.
bool system_terminal_shows_utf8();

// Whether a terminal in the locale so named shows UTF-8: its name names no character set
// ("C", "POSIX", "ja_JP"), or UTF-8 ("ja_JP.UTF-8", "C.utf8") in its codeset part, the text
// after the dot and before any "@".
bool locale_name_shows_utf8(const char* name);

// Whether the byte begins a double-byte character in the encoding of file names, whose second
// byte a scan of the name must step over: on Windows, in the ANSI code page, a second byte may
// be 5CH, the backslash (Shift-JIS 表, ソ, 能...); never in the UTF-8 names of other systems.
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
struct TextStretch {
  std::size_t end;
  TextSource source;
};

// Writes the first length bytes of the text to a terminal, in one system call where they fit
// the system's limits; stretches tells where each stretch of it came from, in order, the last one
// reaching length or beyond. On POSIX systems the bytes go as they are. On Windows the text is
// converted to UTF-16 and written with WriteConsoleW, so that it shows whatever the console's
// code page: the program's own text from UTF-8, outside text from the ANSI code page (that of
// the command line and of file names). A character that the end of the bytes cuts off is left
// for the next call; one that the end of an earlier stretch cuts off is left out. Returns the
// number of bytes written, or -1 when the system refused.
long system_write_terminal(int handle, const char* text, std::size_t length, const TextStretch* stretches);

// Opens an existing file for reading, without translation. A directory cannot be opened, nor
// the stand-in of a standard handle the program was started without. Returns the handle, or -1.
int system_open_for_reading(const char* path);

// The system's text for why the last open, read or seek of this layer failed, as the system's
// own commands word it ("No such file or directory", "Is a directory"). Asked right after the
// failure, before any other call of the layer.
const char* system_last_error_text();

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

// How an output's bytes reach it, or why they never will. Chosen once, when the output is
// created (choose_output_route, output_route.h), from what is known of the file it is named after.
enum OutputRoute {
  OUTPUT_REFUSED,                   // as opening the file for writing would be: nothing is made
  OUTPUT_REFUSED_FOLDER_READ_ONLY,  // a file that was there, writable itself, that no new file may replace
  OUTPUT_WRITTEN_WHERE_IT_STANDS,   // a device or a pipe, opened by its name
  OUTPUT_WRITTEN_THROUGH_STREAM,    // the file or pipe of standard output or standard error, through that handle
  OUTPUT_RENAMED_INTO_PLACE,        // a file on disk: written to a temporary file, renamed over final_path
  OUTPUT_COPIED_INTO_PLACE,         // a file that no file of ours may stand in for: written to a temporary file,
                                    // then copied over the file itself once the whole of it is known to fit
  OUTPUT_COPIED_FROM_MEMORY,        // a file over which no file may be renamed (a mount point): held in memory,
                                    // then copied over the file itself, no temporary file needed
};

// The most bytes an output held in memory takes: a whole image of the Z80's 64 KiB, the largest
// output of any tool.
constexpr std::size_t OUTPUT_HELD_CAPACITY = std::size_t{1} << 16;

// An output file being written. A file on disk is written to a temporary file in its folder and
// renamed over its name when complete (the input flushed to the disk before and after), with
// the identity of the file it replaces; where no new file may take that identity or be moved over
// the file (a file another program holds open on Windows), the complete contents are copied
// over the file instead, and where no file may be renamed over it (a mount point), they are held
// in memory and copied over it. Devices, pipes and standard streams are written where they
// stand. README.md ("Writing the output") tells every promise.
struct OutputFile {
  int handle;  // what the bytes are written to: the device, the pipe, the stream or the temporary file
  OutputRoute route;
  bool flushes;             // the input replaced: flushed to the disk before and after it is put in place
  bool is_standard_output;  // the file or pipe that standard output leads to
  bool is_standard_error;   // the file or pipe that standard error leads to
  bool is_device;           // a device (the null device, a terminal), whose mode is left alone
  bool unnamed;             // POSIX systems: the temporary file has no name until it is put in place
  int folder;               // POSIX systems: the file's open folder, in which the two paths are names
  int target;               // the copy routes: the file itself, open for writing
  SystemPathChar final_path[SYSTEM_PATH_CAPACITY];
  SystemPathChar temporary_path[SYSTEM_PATH_CAPACITY + 16];
  std::size_t held_length;  // OUTPUT_COPIED_FROM_MEMORY: the bytes written so far, in held
  char held[OUTPUT_HELD_CAPACITY];
};

// An output before it is created: nothing open, nothing held. Each platform's
// output_file_create begins with it.
inline void clear_output_file(OutputFile& file) {
  file.handle = -1;
  file.route = OUTPUT_REFUSED;
  file.flushes = false;
  file.is_standard_output = false;
  file.is_standard_error = false;
  file.is_device = false;
  file.unnamed = false;
  file.folder = -1;
  file.target = -1;
  file.held_length = 0;
}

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
OutputCreation output_file_create(OutputFile& file, const char* name, const char* input_name);

// Writes all bytes (OUTPUT_COPIED_FROM_MEMORY: holds them, as far as OUTPUT_HELD_CAPACITY
// reaches): 0, or -1 when not all of them were written.
int output_file_write(OutputFile& file, const void* bytes, std::size_t length);

enum OutputCompletion {
  OUTPUT_STORED,            // under its name, readable and writable by its owner
  OUTPUT_STORED_MODE_KEPT,  // under its name, but it could not be made readable and writable
  OUTPUT_NOT_STORED,        // the data did not reach the file; it is as it was
};

// Completes a written output: makes it readable and writable by its owner (a device is left
// alone), then closes it and puts it in place. Once the new file stands under its name the
// output is stored: a folder that cannot be flushed after the rename changes nothing.
OutputCompletion output_file_finish(OutputFile& file);

// Closes an output after a failed write: a file on disk is left as it was, or not made at all;
// a device or a pipe keeps what was written.
void output_file_abandon(OutputFile& file);

}  // namespace toolset::platform
