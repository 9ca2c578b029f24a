#include "msxrun.h"

#include <cstring>

#include "console.h"
#include "msxrun_messages.h"
#include "picture_png.h"
#include "run_control.h"
#include "system_io.h"

namespace toolset::msxrun {
namespace {

// msxrun speaks romanized text only: every text of its table is one.
constexpr Language ROMANIZED = language_by_default(true);

constexpr std::uint8_t CARRIAGE_RETURN = 0x0D, LINE_FEED = 0x0A, BACKSPACE = 0x08, DELETE = 0x7F;

// ---- The command line ----

// A decimal count from smallest to LARGEST_COUNT, or false.
bool read_count(const char* text, unsigned long long smallest, unsigned long long& count) {
  if (*text == '\0') return false;
  unsigned long long value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + static_cast<unsigned>(*text - '0');
    if (value > LARGEST_COUNT) return false;
  }
  if (value < smallest) return false;
  count = value;
  return true;
}

Refusal count_or_refusal(
    const char* value, unsigned long long smallest, unsigned long long& count, const Text<const char*>& refusal) {
  if (read_count(value, smallest, count)) return {};
  return Said<const char*>{&refusal, {value}};
}

// Takes the value of an option letter that has one.
Refusal take_value(char letter, const char* value, Request& request) {
  RunSettings& settings = request.settings;
  switch (letter) {
    case 'l': return count_or_refusal(value, 1, settings.step_limit, bad_step_limit);
    case 'f': return count_or_refusal(value, 1, settings.frame_limit, bad_frame_limit);
    case 't': return count_or_refusal(value, 0, settings.trace_count, bad_trace_count);
    case 'p': request.picture_name = value; return {};
    default: request.screen_name = value; return {};
  }
}

// One argument of option letters, as GNU tools take them: letters without a value may stand
// together (-rP), and the first that takes one takes the rest of the argument (-l5000) or the
// next argument (-l 5000, -s -) as its value. A long option stands alone.
Refusal scan_option(int argc, char* argv[], int& index, Request& request) {
  const char* argument = argv[index];
  if (std::strcmp(argument, "--help") == 0) {
    request.asked = Asked::HELP;
    return {};
  }
  if (std::strcmp(argument, "--version") == 0) {
    request.asked = Asked::VERSION;
    return {};
  }
  for (const char* letter = argument + 1; *letter != '\0'; ++letter) {
    switch (*letter) {
      case 'h': request.asked = Asked::HELP; return {};
      case 'r': request.keys_as_they_come = true; break;
      case 'P': request.settings.frame_length = FRAME_50_HZ; break;
      case 'l':
      case 'f':
      case 't':
      case 's':
      case 'p': {
        const char* value = letter + 1;
        if (*value == '\0') {
          if (index + 1 == argc) {
            bool takes_a_file = *letter == 's' || *letter == 'p';
            return Said<const char*>{takes_a_file ? &option_without_file_name : &option_without_value, {argument}};
          }
          value = argv[++index];
        }
        return take_value(*letter, value, request);
      }
      default: return Said<const char*>{&unknown_option, {argument}};
    }
  }
  return {};
}

bool is_option(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

Refusal read_kind(const char* kind, MachineKind& machine_kind) {
  if (std::strcmp(kind, "basic") == 0) {
    machine_kind = MachineKind::BASIC;
  } else if (std::strcmp(kind, "cpm") == 0) {
    machine_kind = MachineKind::CPM;
  } else if (std::strcmp(kind, "rom") == 0) {
    machine_kind = MachineKind::ROM;
  } else {
    return Said<const char*>{&unknown_kind, {kind}};
  }
  return {};
}

// ---- The program's bytes ----

bool flush_output(Output& output) {
  if (output.used != 0 && !output.failed &&
      platform::system_write_all(platform::STANDARD_OUTPUT_HANDLE, output.bytes, output.used) != 0) {
    output.failed = true;
  }
  output.used = 0;
  output.held_since_known = false;
  return !output.failed;
}

bool put_byte(void* context, std::uint8_t byte) {
  Output& output = static_cast<Streams*>(context)->output;
  if (output.used == OUTPUT_BUFFER_SIZE && !flush_output(output)) return false;
  output.bytes[output.used++] = byte;
  if (output.to_terminal) return flush_output(output);
  return !output.failed;
}

// Writes the bytes held once they have waited long enough. The clock is asked only here, every
// POLL_STEPS steps: the bytes are first seen held at one call and written at a later one.
void write_held_bytes_in_time(Output& output) {
  if (output.used == 0) return;
  unsigned long long now = platform::system_milliseconds();
  if (!output.held_since_known) {
    output.held_since = now;
    output.held_since_known = true;
  } else if (now - output.held_since >= OUTPUT_WAIT_MILLISECONDS) {
    flush_output(output);
  }
}

// The run goes on until a stop signal comes.
bool carry_on(void* context) {
  if (platform::system_stop_signal() != 0) return false;
  write_held_bytes_in_time(static_cast<Streams*>(context)->output);
  return true;
}

void show_address(void* context, std::uint16_t address) {
  flush_output(static_cast<Streams*>(context)->output);
  print(STANDARD_ERROR, trace_address, unsigned{address});
}

// ---- The program's keys ----

// The key a byte of standard input stands for: a line feed is the Enter key (CR); on a terminal
// the Backspace key, which sends DEL, is the MSX's BS key.
std::uint8_t key_of(const Keys& keys, std::uint8_t byte) {
  if (byte == LINE_FEED) return CARRIAGE_RETURN;
  if (byte == DELETE && keys.from_terminal) return BACKSPACE;
  return byte;
}

// Makes keys of the count of bytes just read (key_of), a line feed right after a CR belonging to
// that Enter, as a file with CR LF line ends means; with -r each byte is a key as it came.
// Returns the count of keys.
std::size_t take_keys(Keys& keys, std::size_t count) {
  if (keys.as_they_come) return count;
  std::size_t taken = 0;
  for (std::size_t read = 0; read < count; ++read) {
    std::uint8_t byte = keys.bytes[read];
    bool joins_enter = byte == LINE_FEED && keys.after_carriage_return;
    keys.after_carriage_return = byte == CARRIAGE_RETURN;
    if (!joins_enter) keys.bytes[taken++] = key_of(keys, byte);
  }
  return taken;
}

// The next key, once all read ahead is taken read from standard input; KEY_ENDED at its end,
// KEY_STOPPED when a stop signal came. A look (wait false) at a terminal on which no key has
// been typed finds none waiting, told as KEY_ENDED; elsewhere it waits to know. What the program
// printed goes out before a wait, so that a prompt shows first.
int next_key(Streams& streams, bool wait) {
  Keys& keys = streams.keys;
  while (keys.next == keys.end) {
    if (keys.ended) return KEY_ENDED;
    if (platform::system_stop_signal() != 0) return KEY_STOPPED;
    if (!wait && keys.from_terminal && !platform::system_input_waiting()) return KEY_ENDED;
    flush_output(streams.output);
    long count = platform::system_read_input(keys.bytes, INPUT_BUFFER_SIZE);
    if (count == platform::READ_STOPPED) return KEY_STOPPED;
    if (count <= 0) {
      keys.ended = true;
      return KEY_ENDED;
    }
    keys.next = 0;
    keys.end = take_keys(keys, static_cast<std::size_t>(count));
  }
  return keys.bytes[keys.next];
}

int get_key(void* context) {
  Streams& streams = *static_cast<Streams*>(context);
  int key = next_key(streams, true);
  if (key >= 0) ++streams.keys.next;
  return key;
}

int peek_key(void* context) { return next_key(*static_cast<Streams*>(context), false); }

// ---- The file ----

// The size of the file, as much of it as fits read into the buffer; for one larger than the
// buffer, its whole size where it can be measured. Those bytes past the buffer are never read: a
// file larger than the buffer is refused by every kind's rules for its size alone, and
// machine_load reads nothing of it beyond its header.
struct FileSize {
  bool read;       // false: the file cannot be read
  bool measured;   // false: larger than the buffer, and how much larger no one can tell (a device, a pipe)
  long long size;  // when read and measured
};

// Reads the file into the buffer; writes why it cannot be read or is too large.
FileSize read_program_file(MsxrunRun& run, const char* name) {
  int handle = platform::system_open_for_reading(name);
  if (handle < 0) {
    print(STANDARD_ERROR, cannot_read, name, platform::system_last_error_text());
    return {false, false, 0};
  }
  long count = platform::system_read_all(handle, run.file, FILE_CAPACITY);
  if (count < 0) {
    print(STANDARD_ERROR, cannot_read, name, platform::system_last_error_text());
    platform::system_close(handle);
    return {false, false, 0};
  }
  FileSize file = {true, true, count};
  if (static_cast<std::size_t>(count) == FILE_CAPACITY) {
    long end = platform::system_seek_to_end(handle);
    file.measured = end >= count;
    file.size = end;
  }
  platform::system_close(handle);
  if (!file.measured) print(STANDARD_ERROR, file_too_large, name, static_cast<unsigned long long>(LARGEST_FILE));
  return file;
}

// Writes why the file is not of its kind; false when it is.
bool refuse_file(const FileCheck& check, const char* name) {
  switch (check.fault) {
    case FileFault::NONE: return false;
    case FileFault::BLOAD_TOO_SHORT: print(STANDARD_ERROR, bload_too_short, name, check.size); break;
    case FileFault::BLOAD_NOT_FE: print(STANDARD_ERROR, bload_not_fe, name, check.value); break;
    case FileFault::BLOAD_PAST_FFFF: print(STANDARD_ERROR, bload_past_ffff, name, check.size, check.value); break;
    case FileFault::COM_TOO_LARGE: print(STANDARD_ERROR, com_too_large, name, check.size); break;
    case FileFault::ROM_WRONG_SIZE: print(STANDARD_ERROR, rom_wrong_size, name, check.size); break;
    case FileFault::ROM_NO_AB: print(STANDARD_ERROR, rom_no_ab, name, check.value); break;
    case FileFault::ROM_NO_INIT: print(STANDARD_ERROR, rom_no_init, name); break;
    case FileFault::ROM_INIT_OUTSIDE: print(STANDARD_ERROR, rom_init_outside, name, check.value); break;
    case FileFault::BLOAD_IN_BIOS: print(STANDARD_ERROR, bload_in_bios, name, check.value); break;
    case FileFault::COM_EMPTY: print(STANDARD_ERROR, com_empty, name); break;
    case FileFault::COM_LOOKS_LIKE_BLOAD: print(STANDARD_ERROR, com_looks_like_bload, name); break;
    case FileFault::COM_LOOKS_LIKE_CARTRIDGE: print(STANDARD_ERROR, com_looks_like_cartridge, name); break;
  }
  return true;
}

// ---- The run's end ----

void report_port(const RunEnd& end, const char* name) {
  unsigned port = end.value & 0xFF;
  bool written = (end.value & PORT_WRITTEN) != 0;
  if (*end.entry == '\0') {
    print(STANDARD_ERROR, written ? unknown_port_written : unknown_port_read, name, port, end.address);
  } else {
    print(STANDARD_ERROR, written ? unserved_port_written : unserved_port_read, name, port, end.address, end.entry);
  }
}

// Writes how the run ended; returns the exit status.
int report_end(const RunEnd& end, const char* name) {
  switch (end.ending) {
    case Ending::RETURNED:
    case Ending::AT_REST:
    case Ending::FRAME_LIMIT: return STATUS_ENDED;
    case Ending::STEP_LIMIT:
      print(STANDARD_ERROR, end.value == JUMP_TO_ITSELF ? step_limit_in_a_loop : step_limit, name, end.steps,
          end.frames, end.address);
      break;
    case Ending::UNSERVED_BIOS:
      if (*end.entry != '\0') {
        print(STANDARD_ERROR, unserved_bios_call, name, end.address, end.entry);
      } else {
        print(STANDARD_ERROR, unserved_bios_address, name, end.address);
      }
      break;
    case Ending::UNSERVED_SLOT:
      print(STANDARD_ERROR, unserved_slot, name, end.address, end.entry, end.value, end.page);
      break;
    case Ending::SLOT_SELECTED: print(STANDARD_ERROR, slot_selected, name, end.value, end.page); break;
    case Ending::UNSERVED_BDOS:
      if (*end.entry != '\0') {
        print(STANDARD_ERROR, unserved_bdos_function, name, end.value, end.entry);
      } else {
        print(STANDARD_ERROR, unknown_bdos_function, name, end.value);
      }
      break;
    case Ending::INPUT_ENDED:
      if (end.value == 0) {
        print(STANDARD_ERROR, input_ended_bios, name, end.entry, end.address);
      } else {
        print(STANDARD_ERROR, input_ended_bdos, name, end.value, end.entry);
      }
      break;
    case Ending::HALTED:
      print(STANDARD_ERROR, end.value == HALT_INTERRUPTS_OFF ? halted : halted_chip_interrupt_off, name, end.address);
      break;
    case Ending::BIOS_FROM_COM: print(STANDARD_ERROR, bios_from_com, name, end.address, end.entry); break;
    case Ending::UNLOADED_MEMORY: print(STANDARD_ERROR, unloaded_memory, name, end.address); break;
    case Ending::UNSERVED_PORT: report_port(end, name); break;
    case Ending::STOPPED:
      print(STANDARD_ERROR, stopped_by_signal, name, platform::system_signal_name(platform::system_stop_signal()),
          end.address, end.steps, end.frames);
      break;
    case Ending::OUTSIDE_PROGRAM: print(STANDARD_ERROR, outside_program, name, end.address); break;
    case Ending::NO_DOLLAR: print(STANDARD_ERROR, no_dollar, name, end.address); break;
    case Ending::OUTPUT_FAILED: print(STANDARD_ERROR, output_failed, name); break;
  }
  return STATUS_FAILED;
}

// Writes the product into its file, through a temporary file that takes its place only when
// complete; false after the message when it could not.
bool write_product_file(MsxrunRun& run, const char* what, const char* name, const char* input_name) {
  platform::OutputFile& file = run.product_file;
  switch (platform::output_file_create(file, name, input_name)) {
    case platform::OUTPUT_CREATED: break;
    case platform::OUTPUT_NOT_CREATED: print(STANDARD_ERROR, product_not_created, what, name); return false;
    case platform::OUTPUT_FOLDER_READ_ONLY: print(STANDARD_ERROR, product_folder_read_only, what, name); return false;
  }
  if (platform::output_file_write(file, run.product.bytes, run.product.length) != 0) {
    platform::output_file_abandon(file);
    print(STANDARD_ERROR, product_not_written, what, name);
    return false;
  }
  switch (platform::output_file_finish(file)) {
    case platform::OUTPUT_STORED: break;
    case platform::OUTPUT_STORED_MODE_KEPT: print(STANDARD_ERROR, product_mode_kept, name); break;
    case platform::OUTPUT_NOT_STORED: print(STANDARD_ERROR, product_not_written, what, name); return false;
  }
  return true;
}

// Writes the product where its option asks: into its file, or after the program's bytes on
// standard output for "-". False after the message when it could not be written.
bool write_product(MsxrunRun& run, const char* what, const char* name, const char* input_name) {
  if (std::strcmp(name, "-") != 0) return write_product_file(run, what, name, input_name);
  if (platform::system_write_all(platform::STANDARD_OUTPUT_HANDLE, run.product.bytes, run.product.length) == 0) {
    return true;
  }
  print(STANDARD_ERROR, product_output_failed, what);
  return false;
}

// Takes the next bytes of the picture's file; false once they would not fit.
bool take_png_bytes(void* context, const std::uint8_t* bytes, std::size_t size) {
  Product& product = *static_cast<Product*>(context);
  if (size > PRODUCT_CAPACITY - product.length) return false;
  std::memcpy(product.bytes + product.length, bytes, size);
  product.length += size;
  return true;
}

// Writes the screen as the run left it where -s and -p ask: its text, its picture. False after
// the message when one could not be written.
bool write_screen(MsxrunRun& run, const Request& request) {
  bool written = true;
  if (request.screen_name != nullptr) {
    run.product.length = screen_text(run.machine, reinterpret_cast<char*>(run.product.bytes));
    written = write_product(run, "screen", request.screen_name, request.file_name);
  }
  if (request.picture_name != nullptr) {
    draw_picture(run.machine.video, run.picture);
    run.product.length = 0;
    if (!write_picture_png(run.picture, PngSink{&run.product, take_png_bytes})) {
      print(STANDARD_ERROR, picture_not_made);
      return false;
    }
    written = write_product(run, "picture", request.picture_name, request.file_name) && written;
  }
  return written;
}

// Runs the loaded program with its streams: standard input as its keyboard (a terminal in the
// mode of one while it runs), what it prints on standard output as it comes, a stop signal
// ending the run. Then writes what it printed, the screen and how it ended, and puts the
// terminal back; returns the exit status.
int run_loaded_program(MsxrunRun& run, const Request& request) {
  Streams& streams = run.streams;
  streams.keys = {};
  streams.keys.as_they_come = request.keys_as_they_come;
  streams.keys.from_terminal = platform::system_is_terminal(platform::STANDARD_INPUT_HANDLE);
  streams.output.used = 0;
  streams.output.failed = streams.output.held_since_known = false;
  streams.output.to_terminal = platform::system_is_terminal(platform::STANDARD_OUTPUT_HANDLE);
  platform::system_record_stop_signals();
  run.input_mode.changed = false;
  if (streams.keys.from_terminal) platform::system_input_keys_one_by_one(run.input_mode);
  MachineConsole console{&streams, put_byte, get_key, peek_key, show_address, carry_on};
  RunEnd end = machine_run(run.machine, console, request.settings);
  if (!flush_output(streams.output) && end.ending != Ending::OUTPUT_FAILED) end.ending = Ending::OUTPUT_FAILED;
  bool screen_written = write_screen(run, request);
  int status = report_end(end, request.file_name);
  platform::system_input_restore(run.input_mode);
  return screen_written ? status : STATUS_FAILED;
}

}  // namespace

Refusal read_command_line(int argc, char* argv[], Request& request) {
  request = {argc > 1 ? Asked::RUN : Asked::NOTHING, MachineKind::BASIC, nullptr, nullptr, nullptr, false,
      {DEFAULT_STEP_LIMIT, 0, 0, FRAME_60_HZ}};
  const char* operands[2] = {};
  int operand_count = 0;
  bool options_ended = false;
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    if (!options_ended && std::strcmp(argument, "--") == 0) {
      options_ended = true;
    } else if (!options_ended && is_option(argument)) {
      Refusal refusal = scan_option(argc, argv, index, request);
      if (is_refused(refusal) || request.asked != Asked::RUN) return refusal;
    } else if (operand_count == 2) {
      return Said<>{&wrong_arguments, {}};
    } else {
      operands[operand_count++] = argument;
    }
  }
  if (request.asked == Asked::NOTHING) return {};
  if (operand_count != 2) return Said<>{&wrong_arguments, {}};
  request.file_name = operands[1];
  return read_kind(operands[0], request.kind);
}

int run_msxrun(MsxrunRun& run, int argc, char* argv[]) {
  Request request;
  Refusal refusal = read_command_line(argc, argv, request);
  if (is_refused(refusal) || request.asked == Asked::NOTHING) {
    print_refusal(ROMANIZED, refusal);
    print(STANDARD_ERROR, usage);
    return STATUS_REFUSED;
  }
  if (request.asked != Asked::RUN) {
    print(STANDARD_OUTPUT, request.asked == Asked::HELP ? usage : version);
    return STATUS_ENDED;
  }
  FileSize file = read_program_file(run, request.file_name);
  if (!file.read || !file.measured) return STATUS_REFUSED;
  if (!machine_open(run.machine)) {
    print(STANDARD_ERROR, no_z80);
    return STATUS_FAILED;
  }
  FileCheck check = machine_load(run.machine, request.kind, run.file, static_cast<std::size_t>(file.size));
  int status = refuse_file(check, request.file_name) ? STATUS_REFUSED : run_loaded_program(run, request);
  machine_close(run.machine);
  return status;
}

}  // namespace toolset::msxrun
