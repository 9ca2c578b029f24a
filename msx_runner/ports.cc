/*
 * Serves the Z80's port reads and writes for the machine. The video ports go to the video chip,
 * the sound chip keeps its registers without sounding, the slot register reports the slot layout
 * and checks writes against it, and the keyboard ports answer as idle. Every other access is noted
 * in machine.port_fault, which the caller checks to end the run. port_device names what a real MSX
 * has at such a port, for the message.
 */
#include "ports.h"

namespace toolset::msxrun {
namespace {

constexpr std::uint8_t VIDEO_DATA = 0x98, VIDEO_CONTROL = 0x99;
constexpr std::uint8_t SOUND_SELECT = 0xA0, SOUND_WRITE = 0xA1, SOUND_READ = 0xA2;
constexpr std::uint8_t SLOT_SELECT = 0xA8, KEYBOARD_ROWS = 0xA9, KEYBOARD_CONTROL = 0xAA, PPI_CONTROL = 0xAB;
constexpr std::uint8_t NO_KEY_PRESSED = 0xFF;
// Register 14 of the sound chip: the joystick port's lines, high while nothing is pressed.
constexpr std::uint8_t SOUND_JOYSTICK = 14, JOYSTICK_IDLE = 0xFF;
// A select of 16 or more is ignored, so the register selected before stays selected.
constexpr std::uint8_t SOUND_REGISTERS = 16;

// The devices of MSX computers by port, for the message of a port this machine does not have.
struct PortRange {
  std::uint8_t first;
  std::uint8_t last;
  const char* device;
};
// port_device searches these in order; no two ranges overlap, so the first match is the only one.
constexpr PortRange DEVICES[] = {
    {0x7C, 0x7D, "MSX-MUSIC sound chip (YM2413)"},
    {0x80, 0x87, "RS-232C interface"},
    {0x90, 0x91, "printer port"},
    {0x98, 0x99, "video chip"},
    {0x9A, 0x9B, "video chip of MSX2 (V9938): palette and indirect registers"},
    {0xA0, 0xA2, "sound chip (AY-3-8910)"},
    {0xA4, 0xA5, "PCM of the MSX turbo R"},
    {0xA7, 0xA7, "pause and R800 lamps of the MSX turbo R"},
    {0xA8, 0xAB, "programmable peripheral interface: slots and keyboard"},
    {0xB4, 0xB5, "real-time clock of MSX2"},
    {0xB8, 0xBB, "light pen interface"},
    {0xC0, 0xC1, "MSX-AUDIO sound chip (Y8950)"},
    {0xD8, 0xDB, "kanji ROM"},
    {0xF3, 0xF3, "video chip mode register of MSX2+"},
    {0xF4, 0xF4, "reset status of MSX2+"},
    {0xF5, 0xF5, "system control of MSX2"},
    {0xF7, 0xF7, "audio and video control"},
    {0xFC, 0xFF, "memory mapper of MSX2"},
};

// Only the first faulting access is kept: while happened is set, later ones leave the record
// alone. Reads record value 0.
void fault(Machine& machine, std::uint8_t port, bool written, std::uint8_t value = 0) {
  if (machine.port_fault.happened) return;  // the first access of the instruction is the one told
  machine.port_fault = {true, written, port, value};
}

}  // namespace

// A linear scan; ports in the gaps, such as 00H-7BH, give nullptr.
const char* port_device(std::uint8_t port) {
  for (const PortRange& range : DEVICES) {
    if (port >= range.first && port <= range.last) return range.device;
  }
  return nullptr;
}

// Packs each page's slot into two bits, page 0 lowest. Example: pages in slots 0, 0, 3, 3 give 30H
// | C0H = F0H.
std::uint8_t slot_register(const Machine& machine) {
  unsigned slots = 0;
  for (unsigned page = 0; page < 4; ++page) slots |= static_cast<unsigned>(machine.slot_of_page[page]) << (2 * page);
  return static_cast<std::uint8_t>(slots);
}

// Compares each two-bit field with the slot the page has now, so any change of slot counts.
// Example: F4H against F0H differs in bits 2-3 (slot 1, not 0), giving page 1.
int page_without_slot(const Machine& machine, std::uint8_t slots) {
  for (unsigned page = 0; page < 4; ++page) {
    if (((slots >> (2 * page)) & 3) != machine.slot_of_page[page]) return static_cast<int>(page);
  }
  return -1;
}

// The keyboard rows read FFH, meaning no key is down. An unserved port also reads FFH, after its
// fault is noted.
std::uint8_t read_port(Machine& machine, std::uint8_t port) {
  switch (port) {
    case VIDEO_DATA: return video_read_data(machine.video);
    case VIDEO_CONTROL: return video_read_status(machine.video);
    case SOUND_READ:
      // The joystick register reads idle whatever was written to it; the others give back the last
      // byte written.
      if (machine.sound.selected == SOUND_JOYSTICK) return JOYSTICK_IDLE;
      return machine.sound.registers[machine.sound.selected];
    case SLOT_SELECT: return slot_register(machine);
    case KEYBOARD_ROWS: return NO_KEY_PRESSED;
    case KEYBOARD_CONTROL: return machine.ppi_port_c;
    default: fault(machine, port, false); return 0xFF;
  }
}

// A write to A9H or A2H falls to the default and faults, because those ports are only read here.
// ABH is taken and dropped.
void write_port(Machine& machine, std::uint8_t port, std::uint8_t value) {
  switch (port) {
    case VIDEO_DATA: video_write_data(machine.video, value); return;
    case VIDEO_CONTROL: video_write_control(machine.video, value); return;
    case SOUND_SELECT:
      if (value < SOUND_REGISTERS) machine.sound.selected = value;
      return;
    case SOUND_WRITE: machine.sound.registers[machine.sound.selected] = value; return;
    case SLOT_SELECT:
      // The write is never applied: slot_of_page keeps its set-up value, and a differing value
      // faults with the value kept for the message.
      if (page_without_slot(machine, value) >= 0) fault(machine, port, true, value);
      return;
    case KEYBOARD_CONTROL: machine.ppi_port_c = value; return;
    case PPI_CONTROL: return;
    default: fault(machine, port, true, value); return;
  }
}

}  // namespace toolset::msxrun
