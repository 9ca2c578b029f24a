#!/bin/sh
# The cost of msxrun's picture of the screen. First, the time msxrun's engine takes to draw a
# picture and write it as PNG, on screens of every mode filled with varied bytes and 32 large
# magnified sprites (bench/picture_speed.cc, built here against the build's libraries): each
# mode's median must stay under 10 ms. Then the cost of the sprite check at each frame's end on
# a long run: the same cartridge (32 large magnified sprites, most lines with four or more of
# them overlapping, and a loop that never ends) run to msxrun's step limit with the screen on,
# where every frame's sprites are checked, and with the screen off, where the check does
# nothing; the two are run in turns, each run's processor time (user and system, less swayed
# than the wall clock by the machine's other load) measured, and the medians compared: the check
# may cost at most 5 %.
# Usage: bench/msxrun_picture.sh [build folder], default build. Needs a C++ compiler (c++),
# libpng-dev and python3.
set -eu
tool=msxrun
. "$(dirname "$0")/common.sh"

c++ -O2 -std=c++17 -I "$root/msx_runner" "$root/bench/picture_speed.cc" \
  "$build/msx_runner/libmsx_picture.a" "$build/msx_runner/libmsx_machine.a" -lpng -lz -lm -o picture_speed
./picture_speed

python3 - "$program" "${ROUNDS:-5}" "${STEPS:-30000000}" <<'PY'
import os, statistics, struct, subprocess, sys
program, rounds, steps = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def cartridge(register_1):
    # 4010H: the registers and two blocks of video memory written through the ports, then a loop
    # that reads the cartridge for ever (the loader of msx_runner/picture_openmsx_test.cc).
    code = bytearray([0xF3, 0x21, 0, 0, 0x01, 0x99, 0x10, 0xED, 0xB3,
                      0x5E, 0x23, 0x56, 0x23, 0x7A, 0xB3, 0x28, 0x0F, 0xED, 0xA3, 0xED, 0xA3,
                      0x7E, 0x23, 0xD3, 0x98, 0x1B, 0x7A, 0xB3, 0x20, 0xF7, 0x18, 0xE9,
                      0x21, 0x00, 0x40,                      # ld hl,4000h
                      0x7E, 0x23, 0x80, 0x47, 0x18, 0xFA])   # ld a,(hl) / inc hl / add a,b / ld b,a / jr
    table = 0x4010 + len(code)
    code[2:4] = struct.pack('<H', table)
    registers = [0x00, register_1, 0x06, 0x80, 0x00, 0x36, 0x07, 0x04]
    data = b''.join(bytes([value, 0x80 | which]) for which, value in enumerate(registers))
    sprites = b''.join(bytes([plane * 5, plane * 7, plane * 4, 15]) for plane in range(32))
    patterns = bytes((i * 73 + 11) & 0xFF for i in range(0x800))
    for address, block in ((0x1B00, sprites), (0x3800, patterns)):
        data += struct.pack('<H', len(block)) + struct.pack('<H', address | 0x4000) + block
    data += b'\0\0'
    image = bytearray(0x4000)
    image[0:4] = b'AB\x10\x40'
    body = bytes(code) + data
    image[0x10:0x10 + len(body)] = body
    return bytes(image)

ON, OFF = 0xC3, 0x83  # the screen on or off, large magnified sprites
for name, register_1 in (("on", ON), ("off", OFF)):
    open(f"{name}.rom", "wb").write(cartridge(register_1))

# The processor time of one run, and what msxrun said at its end.
def run(name):
    with open("said", "w") as said:
        child = subprocess.Popen([program, "-l", steps, "rom", f"{name}.rom"], stdout=subprocess.DEVNULL, stderr=said)
        _, _, usage = os.wait4(child.pid, 0)
    text = open("said").read().strip()
    if "no end after" not in text:
        sys.exit(f"msxrun did not run {name}.rom to its limit: {text}")
    return usage.ru_utime + usage.ru_stime, text

times = {"on": [], "off": []}
for _ in range(rounds):
    for name in times:
        elapsed, said = run(name)
        times[name].append(elapsed)
print(said)
medians = {name: statistics.median(values) for name, values in times.items()}
ratio = medians["on"] / medians["off"]
print(f"screen on, sprites checked each frame  median {medians['on']:6.3f} s ({rounds} runs)")
print(f"screen off, no sprite checked          median {medians['off']:6.3f} s ({rounds} runs)")
print(f"on / off = {ratio:5.3f} (at most 1.05)")
sys.exit(0 if ratio <= 1.05 else 1)
PY
