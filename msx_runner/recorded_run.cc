/*
 * Runs a file on a new machine for the tests and records what happens. The console callbacks
 * append printed bytes to the RecordedRun, feed keys from a string_view, and keep the first traced
 * addresses. The two describe overloads turn the load check, and then the run's end, into the
 * ending text. The screen text is read before machine_close. as_openmsx_shows reshapes that text
 * to compare it with openMSX's output.
 */
#include "recorded_run.h"

#include <cstdio>

#include "text_screen.h"

using namespace toolset::msxrun;

namespace {

// The context for every console callback. keys is consumed from the front as get takes them, and
// run receives the output and the trace. It lives on run_file's stack only while machine_run runs.
struct Streams {
  std::string_view keys;
  RecordedRun& run;
};

// Returns true for every byte, so this console never reports a byte it could not take.
bool put(void* context, std::uint8_t byte) {
  static_cast<Streams*>(context)->run.printed += static_cast<char>(byte);
  return true;
}
// The byte is cast through uint8_t so that 80H-FFH stay non-negative and cannot be confused with
// the negative end code KEY_ENDED.
int peek(void* context) {
  Streams& streams = *static_cast<Streams*>(context);
  return streams.keys.empty() ? KEY_ENDED : static_cast<std::uint8_t>(streams.keys[0]);
}
int get(void* context) {
  int key = peek(context);
  // Only a real key is consumed. Once the keys run out, nothing is removed and every later call
  // returns KEY_ENDED again.
  if (key >= 0) static_cast<Streams*>(context)->keys.remove_prefix(1);
  return key;
}
void trace(void* context, std::uint16_t address) {
  std::vector<std::uint16_t>& first = static_cast<Streams*>(context)->run.first_addresses;
  // Only the first TRACED_INSTRUCTIONS addresses are kept; later calls change nothing.
  if (first.size() < TRACED_INSTRUCTIONS) first.push_back(address);
}
bool carry_on(void* /*context*/) { return true; }

// Uppercase hex, zero-padded to the given digits, with an H suffix. Example: hex(0x4010, 4) gives
// "4010H".
std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*XH", digits, value);
  return text;
}

// An empty entry gives nothing; any other gives the name in parentheses after a space.
std::string named(const char* entry) { return *entry != '\0' ? " (" + std::string(entry) + ")" : ""; }

// An empty string means the file was accepted. Sizes are shown in decimal; values are shown in
// hex, two digits for a byte and four for an address.
std::string describe(const FileCheck& check) {
  switch (check.fault) {
    case FileFault::NONE: return "";
    case FileFault::BLOAD_TOO_SHORT: return "not a BLOAD file: " + std::to_string(check.size) + " bytes";
    case FileFault::BLOAD_NOT_FE: return "not a BLOAD file: begins with " + hex(check.value, 2);
    case FileFault::BLOAD_PAST_FFFF:
      return "BLOAD data past FFFFH: " + std::to_string(check.size) + " bytes from " + hex(check.value, 4);
    case FileFault::BLOAD_IN_BIOS: return "BLOAD file loads in the BIOS: " + hex(check.value, 4);
    case FileFault::COM_EMPTY: return "empty .COM file";
    case FileFault::COM_TOO_LARGE: return ".COM file too large: " + std::to_string(check.size) + " bytes";
    case FileFault::COM_LOOKS_LIKE_BLOAD: return ".COM file looks like a BLOAD file";
    case FileFault::COM_LOOKS_LIKE_CARTRIDGE: return ".COM file looks like a cartridge";
    case FileFault::ROM_WRONG_SIZE: return "not a cartridge: " + std::to_string(check.size) + " bytes";
    case FileFault::ROM_NO_AB: return "not a cartridge: begins with " + hex(check.value, 4);
    case FileFault::ROM_NO_INIT: return "cartridge without INIT";
    case FileFault::ROM_INIT_OUTSIDE: return "cartridge INIT outside: " + hex(check.value, 4);
  }
  // Reached only for a value that no case lists.
  return "?";
}

// How the run ended, in words.
std::string describe(const RunEnd& end) {
  switch (end.ending) {
    case Ending::RETURNED: return "";
    case Ending::AT_REST: return "at rest at " + hex(end.address, 4);
    case Ending::FRAME_LIMIT: return "frame " + std::to_string(end.frames) + " at " + hex(end.address, 4);
    case Ending::STEP_LIMIT:
      return "no end after " + std::to_string(end.steps) + " steps, at " + hex(end.address, 4) +
             (end.value == JUMP_TO_ITSELF ? ", a jump to itself" : "");
    case Ending::UNSERVED_BIOS: return "unserved BIOS call " + hex(end.address, 4) + named(end.entry);
    case Ending::UNSERVED_SLOT:
      return std::string(end.entry) + " slot " + hex(end.value, 2) + " page " + hex(end.page, 4);
    case Ending::SLOT_SELECTED: return "port A8H slot " + std::to_string(end.value) + " page " + hex(end.page, 4);
    case Ending::UNSERVED_BDOS: return "unserved BDOS function " + hex(end.value, 2) + named(end.entry);
    case Ending::INPUT_ENDED: return "input ended in " + std::string(end.entry);
    case Ending::HALTED:
      // The suffix is added for any value other than HALT_INTERRUPTS_OFF.
      return "HALT at " + hex(end.address, 4) + (end.value == HALT_INTERRUPTS_OFF ? "" : ", the chip's interrupt off");
    case Ending::OUTSIDE_PROGRAM: return "jump to " + hex(end.address, 4) + ", outside the program area";
    case Ending::BIOS_FROM_COM: return "BIOS entry " + hex(end.address, 4) + named(end.entry) + " called from a .COM";
    case Ending::NO_DOLLAR: return "BDOS function 9 with no $ after " + hex(end.address, 4);
    case Ending::UNLOADED_MEMORY: return "ran into memory nothing was loaded to, at " + hex(end.address, 4);
    case Ending::UNSERVED_PORT:
      // value packs the port in its low byte and the direction in PORT_WRITTEN, so a write gives
      // "out", then the port, the address and the entry.
      return std::string((end.value & PORT_WRITTEN) != 0 ? "out " : "in ") + hex(end.value & 0xFF, 2) + " at " +
             hex(end.address, 4) + named(end.entry);
    case Ending::OUTPUT_FAILED: return "output failed";
    case Ending::STOPPED: return "stopped at " + hex(end.address, 4);
  }
  return "?";
}

}  // namespace

// Splits the text into rows at each newline, turns each four-character \xHH into a single '?',
// then drops the trailing empty rows. Example: "A\x80B\n\n" gives {"A?B"}.
std::vector<std::string> as_openmsx_shows(const std::string& screen) {
  std::vector<std::string> rows(1);
  for (std::size_t at = 0; at < screen.size(); ++at) {
    if (screen[at] == '\n') {
      rows.emplace_back();
    } else if (screen.compare(at, 2, "\\x") == 0) {
      rows.back() += '?';  // \xHH: a character that is not printable ASCII
      // Together with the loop's increment, this skips all four characters of \xHH.
      at += 3;
    } else {
      rows.back() += screen[at];
    }
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

RecordedRun run_file(MachineKind kind, std::string_view file, const RunConditions& conditions) {
  RecordedRun run{};
  // Shared, so a test can look at the machine after run_file has returned.
  run.machine = std::make_shared<Machine>();
  Machine& machine = *run.machine;
  // On this path nothing is loaded, machine_close is not called, and check and end keep their
  // value-initialised state.
  if (!machine_open(machine)) {
    run.ending = "no Z80";
    return run;
  }
  run.check = machine_load(machine, kind, reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  run.ending = describe(run.check);
  // Only an accepted file is run. Otherwise ending stays the load fault's text, and printed and
  // screen stay empty.
  if (run.check.fault == FileFault::NONE) {
    Streams streams{conditions.keys, run};
    MachineConsole console{&streams, put, get, peek, trace, carry_on};
    // The trace length passed is the same cap that trace applies to first_addresses.
    RunSettings settings{conditions.step_limit, conditions.frame_limit, TRACED_INSTRUCTIONS, conditions.frame_length};
    run.end = machine_run(machine, console, settings);
    run.ending = describe(run.end);
    char text[SCREEN_TEXT_CAPACITY];
    // screen_text returns the length it wrote, so assign copies exactly that many bytes.
    run.screen.assign(text, screen_text(machine, text));
  }
  // Reached on both the run path and the load-fault path, after the screen has been read.
  machine_close(machine);
  return run;
}
