#include "msxrun.h"

#include <cstring>

#include "console.h"
#include "msxrun_messages.h"
#include "system_io.h"

namespace toolset::msxrun {
namespace {

// A decimal count from smallest to LARGEST_COUNT, or false.
bool read_count(const char* text, unsigned long long smallest, unsigned long long* count) {
  if (*text == '\0') return false;
  unsigned long long value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + static_cast<unsigned>(*text - '0');
    if (value > LARGEST_COUNT) return false;
  }
  if (value < smallest) return false;
  *count = value;
  return true;
}

bool wrong() {
  print(STANDARD_ERROR, usage);
  return false;
}

// ---- The program's streams ----

bool flush_output(Streams& streams) {
  if (streams.output_used != 0 && !streams.output_failed &&
      platform::system_write_all(platform::STANDARD_OUTPUT_HANDLE, streams.output, streams.output_used) != 0) {
    streams.output_failed = true;
  }
  streams.output_used = 0;
  return !streams.output_failed;
}

bool put_byte(void* context, std::uint8_t byte) {
  Streams& streams = *static_cast<Streams*>(context);
  if (streams.output_used == OUTPUT_BUFFER_SIZE && !flush_output(streams)) return false;
  streams.output[streams.output_used++] = byte;
  return !streams.output_failed;
}

// Reads more of standard input when all read so far is taken; false at its end. What the
// program printed goes out first, so that a prompt shows before the program waits for a key.
bool have_key(Streams& streams) {
  if (streams.input_next < streams.input_end) return true;
  if (streams.input_ended) return false;
  flush_output(streams);
  long count = platform::system_read(platform::STANDARD_INPUT_HANDLE, streams.input, INPUT_BUFFER_SIZE);
  if (count <= 0) {
    streams.input_ended = true;
    return false;
  }
  streams.input_next = 0;
  streams.input_end = static_cast<std::size_t>(count);
  return true;
}

int peek_key(void* context) {
  Streams& streams = *static_cast<Streams*>(context);
  return have_key(streams) ? streams.input[streams.input_next] : KEY_ENDED;
}

int get_key(void* context) {
  Streams& streams = *static_cast<Streams*>(context);
  return have_key(streams) ? streams.input[streams.input_next++] : KEY_ENDED;
}

bool carry_on(void* /*context*/) { return true; }

void show_address(void* context, std::uint16_t address) {
  flush_output(*static_cast<Streams*>(context));
  print(STANDARD_ERROR, msxrun::trace_address, address);
}

// ---- The file ----

// Reads the whole file into the buffer, as much as fits; returns its size, or -1 when it
// cannot be read. The bytes past the buffer are counted, in the input buffer, and dropped: a
// file larger than the buffer is refused by every kind's rules for its size alone, and
// machine_load reads nothing of it beyond its header.
long long read_whole_file(MsxrunRun& run, const char* name) {
  int handle = platform::system_open_for_reading(name);
  if (handle < 0) return -1;
  long count = platform::system_read_all(handle, run.file, FILE_CAPACITY);
  long long size = count;
  while (count > 0 && size >= static_cast<long long>(FILE_CAPACITY)) {
    count = platform::system_read(handle, run.streams.input, INPUT_BUFFER_SIZE);
    if (count > 0) size += count;
  }
  platform::system_close(handle);
  return count < 0 ? -1 : size;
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
    case Ending::STOPPED: break;
    case Ending::OUTSIDE_PROGRAM: print(STANDARD_ERROR, outside_program, name, end.address); break;
    case Ending::NO_DOLLAR: print(STANDARD_ERROR, no_dollar, name, end.address); break;
    case Ending::OUTPUT_FAILED: print(STANDARD_ERROR, output_failed, name); break;
  }
  return STATUS_FAILED;
}

}  // namespace

bool read_command_line(int argc, char* argv[], Request& request) {
  request = {MachineKind::BASIC, nullptr, DEFAULT_STEP_LIMIT, 0, false};
  int next = 1;
  for (; next < argc && argv[next][0] == '-' && argv[next][1] != '\0'; ++next) {
    const char* option = argv[next];
    if (std::strcmp(option, "--") == 0) {
      ++next;
      break;
    }
    if (std::strcmp(option, "-h") == 0 || std::strcmp(option, "--help") == 0) {
      request.help = true;
      return true;
    }
    if ((option[1] != 'l' && option[1] != 't') || option[2] == '-') {
      print(STANDARD_ERROR, unknown_option, option);
      return wrong();
    }
    const char* value = option + 2;
    if (*value == '\0') {
      if (next + 1 == argc) {
        print(STANDARD_ERROR, option_without_value, option);
        return wrong();
      }
      value = argv[++next];
    }
    if (option[1] == 'l' && !read_count(value, 1, &request.step_limit)) {
      print(STANDARD_ERROR, bad_step_limit, value);
      return wrong();
    }
    if (option[1] == 't' && !read_count(value, 0, &request.trace_count)) {
      print(STANDARD_ERROR, bad_trace_count, value);
      return wrong();
    }
  }
  if (argc - next != 2) {
    if (argc > 1) print(STANDARD_ERROR, wrong_arguments);
    return wrong();
  }
  const char* kind = argv[next];
  if (std::strcmp(kind, "basic") == 0) {
    request.kind = MachineKind::BASIC;
  } else if (std::strcmp(kind, "cpm") == 0) {
    request.kind = MachineKind::CPM;
  } else if (std::strcmp(kind, "rom") == 0) {
    request.kind = MachineKind::ROM;
  } else {
    print(STANDARD_ERROR, unknown_kind, kind);
    return wrong();
  }
  request.file_name = argv[next + 1];
  return true;
}

int run_msxrun(MsxrunRun& run, int argc, char* argv[]) {
  Request request;
  if (!read_command_line(argc, argv, request)) return STATUS_REFUSED;
  if (request.help) {
    print(STANDARD_OUTPUT, usage);
    return STATUS_ENDED;
  }
  long long size = read_whole_file(run, request.file_name);
  if (size < 0) {
    print(STANDARD_ERROR, cannot_read, request.file_name);
    return STATUS_REFUSED;
  }
  if (!machine_open(run.machine)) {
    print(STANDARD_ERROR, no_z80);
    return STATUS_FAILED;
  }
  FileCheck check = machine_load(run.machine, request.kind, run.file, static_cast<std::size_t>(size));
  if (refuse_file(check, request.file_name)) {
    machine_close(run.machine);
    return STATUS_REFUSED;
  }
  run.streams.input_next = run.streams.input_end = run.streams.output_used = 0;
  run.streams.input_ended = run.streams.output_failed = false;
  MachineConsole console{&run.streams, put_byte, get_key, peek_key, show_address, carry_on};
  RunSettings settings{request.step_limit, 0, request.trace_count, FRAME_60_HZ};
  RunEnd end = machine_run(run.machine, console, settings);
  machine_close(run.machine);
  if (!flush_output(run.streams) && end.ending != Ending::OUTPUT_FAILED) end.ending = Ending::OUTPUT_FAILED;
  return report_end(end, request.file_name);
}

}  // namespace toolset::msxrun
