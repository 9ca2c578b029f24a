#!/bin/sh
# msxrun's speed, three ways.
#
# Start-up: a run of the example's BLOAD file (HELLO.BIN, the greeting printed through CHPUT)
# against quilmorea converting the example's HEX file (hello_basic.hex), both a few milliseconds
# dominated by starting the program. The two are timed in turns, a round of each after the other,
# so that a change of the machine's load falls on both; the medians of all rounds are compared,
# and msxrun's may be at most 1.5 times quilmorea's.
#
# Emulation: emulated T-states per second of the host, with the video chip and its frames on
# (SCREEN 0 as MSX-BASIC leaves it, the frame interrupt taken and served every frame), on a long
# loop as MSX programs wait (DEC BC / LD A,B / OR C / JR NZ) and on a program heavy with every
# kind of instruction (LDIR, indexed arithmetic, OUT to the video chip, calls, a stack), each
# for STEPS steps (default 50 000 000). Each is set beside a 3.58 MHz MSX and beside the floor of
# any emulator built on libz80ex: the same program run by z80ex alone for as many steps
# (bench/z80ex_floor.c, built here statically), which also counts the T-states they take. The
# target: 100 times an MSX.
#
# The picture: the same long runs with -p and without; the picture is drawn once, at the end:
# at most 5 % more.
#
# Peak resident memory at the end. Usage: bench/msxrun.sh [build folder], default build. Needs
# hyperfine, python3 and, for the floor, a C compiler (cc) and libz80ex-dev.
set -eu
tool=msxrun
. "$(dirname "$0")/common.sh"
quilmorea=$build/bin/quilmorea
cp "$root/examples/hello_basic.hex" .
"$quilmorea" hello_basic.hex > /dev/null 2>&1
"$build/bin/fennawicka" -j8104 hello_basic.bin HELLO.BIN > /dev/null 2>&1
[ "$("$program" basic HELLO.BIN)" = "$(printf 'Hello from the tov MSX toolset!\r')" ] ||
  { echo "msxrun does not print the greeting" >&2; exit 1; }

rounds=${ROUNDS:-6}
round=1
while [ "$round" -le "$rounds" ]; do
  hyperfine --warmup 10 --runs 100 -N --output=null --style none --export-json "msxrun.$round.json" \
    --command-name msxrun "$program basic HELLO.BIN" > /dev/null
  hyperfine --warmup 10 --runs 100 -N --output=null --style none --export-json "quilmorea.$round.json" \
    --command-name quilmorea "$quilmorea -o out.bin hello_basic.hex" > /dev/null
  round=$((round + 1))
done

python3 - "$rounds" <<'PY'
import json, statistics, sys
rounds = int(sys.argv[1])
times = {}
for name in ("msxrun", "quilmorea"):
    times[name] = [t for r in range(1, rounds + 1) for t in json.load(open(f"{name}.{r}.json"))["results"][0]["times"]]
medians = {name: statistics.median(values) * 1000 for name, values in times.items()}
ratio = medians["msxrun"] / medians["quilmorea"]
print(f"msxrun basic HELLO.BIN      median {medians['msxrun']:6.3f} ms ({len(times['msxrun'])} runs)")
print(f"quilmorea hello_basic.hex   median {medians['quilmorea']:6.3f} ms ({len(times['quilmorea'])} runs)")
print(f"msxrun / quilmorea = {ratio:4.2f} (at most 1.5)")
sys.exit(0 if ratio <= 1.5 else 1)
PY
printf 'peak resident memory, KB: msxrun %s, quilmorea %s\n' \
  "$(peak_memory "$program" basic HELLO.BIN)" "$(peak_memory "$quilmorea" -o out.bin hello_basic.hex)"

# ---- Emulation ----

steps=${STEPS:-50000000}
python3 - <<'PY'
def bload(name, code):
    data = bytes.fromhex(code)
    open(name, "wb").write(bytes([0xFE, 0x00, 0xC0, len(data) & 0xFF, len(data) >> 8, 0x00, 0xC0]) + data)
# C000 ei / outer: ld bc,0 / inner: dec bc / ld a,b / or c / jr nz,inner / jr outer
bload("LOOP.BIN", "fb0100000b78b120fb18f6")
# C000 ei / loop: ld hl,0C100h / ld de,0D000h / ld bc,256 / ldir / ld ix,0D000h / ld b,64
# sum: ld a,(ix+0) / add a,(ix+1) / ld (ix+2),a / inc ix / djnz sum / xor a / out (99h),a
# ld a,40h / out (99h),a / ld b,0 / vram: out (98h),a / inc a / djnz vram / call keep / jr loop
# keep: push hl / pop hl / ret
bload("HEAVY.BIN", "fb2100c11100d0010001edb0dd2100d00640dd7e00dd8601dd7702dd2310f3afd399"
                   "3e40d3990600d3983c10fbcd32c018cfe5e1c9")
PY
cc -O2 -static "$root/bench/z80ex_floor.c" -lz80ex -o z80ex_floor ||
  { echo "the floor needs a C compiler (cc) and libz80ex-dev" >&2; exit 1; }
# Each program's three commands timed in turns, round after round, so that a change of the
# machine's load falls on all three; the fastest run of each compared.
for file in LOOP.BIN HEAVY.BIN; do
  python3 - "$program" "$file" "$steps" "${ROUNDS:-15}" <<'PY' || failed=1
import subprocess, sys, time
program, file, steps, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
run = [program, "-l", steps, "basic", file]  # to its step limit: status 1
commands = {"run": run, "picture": run + ["-p", "out.png"], "floor": ["./z80ex_floor", steps, file]}
times = {name: [] for name in commands}
for _ in range(rounds):
    for name, command in commands.items():
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[name].append(time.perf_counter() - start)
t_states = int(subprocess.run(commands["floor"], capture_output=True, text=True).stdout)
# The fastest of each: the least the machine's other load added.
run_time, picture, floor = (min(times[name]) for name in ("run", "picture", "floor"))
speed, floor_speed = t_states / run_time, t_states / floor
print(f"{file:10} {t_states} T-states in {run_time:.3f} s: {speed / 1e6:6.1f} M T-states a second, "
      f"{speed / 3579545:5.1f} times a 3.58 MHz MSX (at least 100)")
print(f"{'':10} libz80ex alone: {floor:.3f} s, {floor_speed / 3579545:5.1f} times an MSX; msxrun at "
      f"{100 * speed / floor_speed:3.0f} % of it")
print(f"{'':10} with -p: {picture:.3f} s, {100 * (picture / run_time - 1):+5.1f} % (at most +5 %)")
sys.exit(0 if speed >= 100 * 3579545 and picture <= 1.05 * run_time else 1)
PY
done
printf 'peak resident memory, KB: msxrun on the heavy program with -p %s\n' \
  "$(peak_memory "$program" -f 100 -p out.png basic HEAVY.BIN)"
exit "${failed:-0}"
