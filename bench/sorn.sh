#!/bin/sh
# Speed and peak memory of sorn on two generated sources of about 40 MB each: ordinary assembler
# with shallow IF blocks, and empty lines (LF only). On each source, in one hyperfine run, sorn
# for both targets is timed against the floor of any CR LF writer (bench/crlf_floor.c: read,
# memchr, memcpy, write) and against cat. Usage: bench/sorn.sh [build folder]
set -eu
tool=sorn
. "$(dirname "$0")/common.sh"
make_sources
for source in code.asm empty.asm; do
  echo "$source: $(wc -c < $source) bytes, $(wc -l < $source) lines"
done

cc -O2 -o crlf_floor "$root/bench/crlf_floor.c"

set --
for source in code empty; do
  set -- "$@" --command-name "$source sorn-cpm" "$program $source.asm -cpm" \
    --command-name "$source sorn-basic" "$program $source.asm -basic" \
    --command-name "$source crlf-floor" "./crlf_floor $source.asm" \
    --command-name "$source cat" "cat $source.asm"
done
hyperfine --warmup 3 --runs 20 -N --export-json times.json --output=null "$@"

python3 - times.json <<'PY'
import json, os, sys
runs = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
for name, median in runs.items():
    source, command = name.split(" ")
    size = os.path.getsize(source + ".asm")
    floor = runs[source + " crlf-floor"]
    print(f"{name:18s} median {median:7.1f} ms  {size / median / 1000:6.0f} MB/s  / floor = {median / floor:4.2f}")
PY

head -c 1000 code.asm > small.asm
printf 'peak resident memory, KB: sorn %s (code.asm), %s (empty.asm), %s (1 KB source); cat %s\n' \
  "$(peak_memory "$program" code.asm -cpm)" "$(peak_memory "$program" empty.asm -basic)" \
  "$(peak_memory "$program" small.asm -cpm)" "$(peak_memory cat code.asm)"
