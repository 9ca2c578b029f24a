#!/bin/sh
# Speed and peak memory of fennawick on the largest input it accepts (31000 bytes), against
# cat copying the same file (the floor: one read, one write) and a shell that writes a 7-byte
# header and appends the file. Usage: bench/fennawick.sh [build folder], default build.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
program=$build/bin/fennawick
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 31000 /dev/urandom > "$work/prog.com"
cd "$work"

hyperfine --warmup 20 --runs 300 -N \
  --command-name fennawick "$program -A -j9000 prog.com prog.bin" \
  --command-name cat "cat prog.com" \
  --command-name 'shell header + cat' "sh -c 'printf \"\\376\\000\\201\\030\\171\\000\\201\" > h.bin; cat prog.com >> h.bin'" \
  --output=null

"$program" -A -j9000 prog.com prog.bin > /dev/null 2>&1
printf 'output: %s bytes\n' "$(wc -c < prog.bin)"
peak() { /usr/bin/time -f %M -o memory.txt "$@" > /dev/null 2>&1; cat memory.txt; }
printf 'peak resident memory, KB: fennawick %s, cat %s\n' "$(peak "$program" -A prog.com prog.bin)" "$(peak cat prog.com)"
