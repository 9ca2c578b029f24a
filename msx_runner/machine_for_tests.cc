/*
 * Runs one file on the machine of msx_machine.h for the tests and puts the result into a
 * MachineRun. run_file opens the machine, loads the file, runs it only when the load found no
 * fault, always closes it, and then has describe put the ending into words. The console's
 * callbacks share one Streams as their context. Through it they read the keys still unread and
 * fill the printed output and the trace of that MachineRun.
 */
#include "machine_for_tests.h"

#include <cstdio>
#include <memory>

using namespace toolset::msxrun;

namespace {

// The context every console callback casts back to: the keys not yet read, and the run their
// output and trace go to.
struct Streams {
  std::string_view keys;
  MachineRun& run;
};

// Appends each byte and always returns true, so that printing never fails here.
bool put(void* context, std::uint8_t byte) {
  static_cast<Streams*>(context)->run.printed += static_cast<char>(byte);
  return true;
}
// The next key without taking it, or -1 once the keys are used up. The cast to uint8_t keeps bytes
// 80H-FFH from reading as negative, and so as -1.
int peek(void* context) {
  Streams& streams = *static_cast<Streams*>(context);
  return streams.keys.empty() ? -1 : static_cast<std::uint8_t>(streams.keys[0]);
}
// Drops a key only when peek found one, so that every call after the end keeps giving -1.
int get(void* context) {
  int key = peek(context);
  if (key >= 0) static_cast<Streams*>(context)->keys.remove_prefix(1);
  return key;
}
void trace(void* context, std::uint16_t address) {
  static_cast<Streams*>(context)->run.first_addresses.push_back(address);
}

// Upper-case hex padded to the digits, with H after it: hex(0x1C, 4) gives "001CH".
std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*XH", digits, value);
  return text;
}

// How the run ended, in words.
std::string describe(const FileCheck& check, const RunEnd& end) {
  // A refused file is told by its fault alone; the run's ending is read only when the file was
  // taken.
  switch (check.fault) {
    case FileFault::NONE: break;
    case FileFault::BLOAD_TOO_SHORT: return "not a BLOAD file: " + std::to_string(check.size) + " bytes";
    case FileFault::BLOAD_NOT_FE: return "not a BLOAD file: begins with " + hex(check.value, 2);
    case FileFault::BLOAD_PAST_FFFF:
      return "BLOAD data past FFFFH: " + std::to_string(check.size) + " bytes from " + hex(check.value, 4);
    case FileFault::COM_TOO_LARGE: return ".COM file too large: " + std::to_string(check.size) + " bytes";
    case FileFault::ROM_WRONG_SIZE: return "not a cartridge: " + std::to_string(check.size) + " bytes";
    case FileFault::ROM_NO_AB: return "not a cartridge: begins with " + hex(check.value, 4);
    case FileFault::ROM_NO_INIT: return "cartridge without INIT";
    case FileFault::ROM_INIT_OUTSIDE: return "cartridge INIT outside: " + hex(check.value, 4);
  }
  switch (end.ending) {
    case Ending::RETURNED: return "";
    case Ending::AT_REST: return "at rest at " + hex(end.address, 4);
    case Ending::STEP_LIMIT: return "no end after " + std::to_string(end.steps) + " steps, at " + hex(end.address, 4);
    case Ending::UNSERVED_BIOS:
      return "unserved BIOS call " + hex(end.address, 4) +
             (*end.entry != '\0' ? " (" + std::string(end.entry) + ")" : "");
    case Ending::UNSERVED_SLOT: return "ENASLT slot " + hex(end.value, 2) + " page " + hex(end.address, 4);
    case Ending::UNSERVED_BDOS:
      return "unserved BDOS function " + hex(end.value, 2) +
             (*end.entry != '\0' ? " (" + std::string(end.entry) + ")" : "");
    case Ending::INPUT_ENDED: return "input ended in " + std::string(end.entry);
    case Ending::HALTED: return "HALT at " + hex(end.address, 4);
    case Ending::OUTSIDE_PROGRAM: return "jump to " + hex(end.address, 4) + ", outside the program area";
    case Ending::NO_DOLLAR: return "BDOS function 9 with no $ after " + hex(end.address, 4);
    case Ending::OUTPUT_FAILED: return "output failed";
  }
  // Reached for an ending that neither switch names.
  return "?";
}

}  // namespace

MachineRun run_file(MachineKind kind, std::string_view file, std::string_view keys, unsigned long long step_limit) {
  MachineRun run{};
  auto machine = std::make_unique<Machine>();
  // Without a Z80 nothing is loaded or run, and describe is skipped.
  if (!machine_open(*machine)) {
    run.ending = "no Z80";
    return run;
  }
  run.check = machine_load(*machine, kind, reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  // When the file is refused, end keeps the value run{} gave it and only the fault is described.
  if (run.check.fault == FileFault::NONE) {
    Streams streams{keys, run};
    MachineConsole console{&streams, put, get, peek, trace};
    run.end = machine_run(*machine, console, step_limit, TRACED_INSTRUCTIONS);
  }
  // Closed whether or not the file was taken, before the ending is put into words.
  machine_close(*machine);
  run.ending = describe(run.check, run.end);
  return run;
}
