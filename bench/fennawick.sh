#!/bin/sh
# Speed and peak memory of fennawick on the largest input it accepts (31000 bytes), against
# cat copying the same file (the floor: one read, one write) and a shell that writes a 7-byte
# header and appends the file. Usage: bench/fennawick.sh [build folder], default build.
set -eu
tool=fennawick
. "$(dirname "$0")/common.sh"
head -c 31000 /dev/urandom > prog.com

hyperfine --warmup 20 --runs 300 -N \
  --command-name fennawick "$program -A -j9000 prog.com prog.bin" \
  --command-name cat "cat prog.com" \
  --command-name 'shell header + cat' "sh -c 'printf \"\\376\\000\\201\\030\\171\\000\\201\" > h.bin; cat prog.com >> h.bin'" \
  --output=null

"$program" -A -j9000 prog.com prog.bin > /dev/null 2>&1
printf 'output: %s bytes\n' "$(wc -c < prog.bin)"
printf 'peak resident memory, KB: fennawick %s, cat %s\n' "$(peak_memory "$program" -A prog.com prog.bin)" "$(peak_memory cat prog.com)"
