#!/bin/sh
# Start-up bound speed of msxrun: a run of the example's BLOAD file (HELLO.BIN, the greeting
# printed through CHPUT) against quilmorea converting the example's HEX file (hello_basic.hex),
# both a few milliseconds dominated by starting the program. The two are timed in turns, a round
# of each after the other, so that a change of the machine's load falls on both; the medians of
# all rounds are compared, and the run fails when msxrun's is more than 1.5 times quilmorea's.
# Usage: bench/msxrun.sh [build folder], default build. Needs hyperfine and python3.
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
