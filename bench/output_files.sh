#!/bin/sh
# What writing every output safely costs: quilmore making a 64 KiB image from a HEX file that
# fills all of it, into a new file and over an image that is there, against a static C program
# that reads the HEX file and does the same atomic write, bare (bench/output_floor.c: a temporary
# file made with O_EXCL, its permissions set, renamed over the output). The target is quilmore
# within 1.2 times the floor at idle. The two are run in alternating pairs, so that the machine's
# drift touches both alike; the medians and their ratio are shown. Usage:
# bench/output_files.sh [build folder] [pairs], default build and 2000.
set -eu
tool=quilmore
. "$(dirname "$0")/common.sh"
pairs=${2:-2000}
cc -O2 -static -o output_floor "$root/bench/output_floor.c"
head -c 65536 /dev/urandom > image.bin
srec_cat image.bin -binary -o full.hex -intel -address-length=2 -output-block-size=16

python3 - "$program" "$pairs" <<'PY'
import os, statistics, sys, time
program, pairs = sys.argv[1], int(sys.argv[2])
null = os.open(os.devnull, os.O_WRONLY)

def run(argv):
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)])
    os.waitpid(pid, 0)
    return time.perf_counter() - start

for case, prepare in (("new file", lambda: os.path.exists("out.bin") and os.remove("out.bin")), ("over an image", lambda: None)):
    ours, floor = [], []
    for _ in range(pairs):
        prepare()
        ours.append(run([program, "-A", "-o", "out.bin", "full.hex"]))
        prepare()
        floor.append(run(["./output_floor", "full.hex", "out.bin"]))
    a, b = statistics.median(ours) * 1000, statistics.median(floor) * 1000
    print(f"{case:14s} quilmore {a:5.2f} ms   floor {b:5.2f} ms   quilmore / floor = {a / b:4.2f}")
PY
"$program" -A -o out.bin full.hex > /dev/null 2>&1
cmp -s image.bin out.bin || echo "warning: quilmore's image differs" >&2
