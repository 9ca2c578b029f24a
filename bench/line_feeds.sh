#!/bin/sh
# What each faster form of the text paths buys: pieces taken apart a block of 16 bytes at a time
# (SSE2) and line feeds turned into CR LF with SSSE3 shuffles, each against its plain form. sorn
# is built here three times from the same sources, as the build makes it and with either faster
# form left out, and each is run on the sources of bench/sorn.sh (40 MB) and on one of about 30 KB,
# as users have: times in one hyperfine run, and instruction counts (valgrind, when installed),
# which do not depend on the load of the machine. Usage: bench/line_feeds.sh [build folder]
#
# Measured when the faster forms were made: translation in blocks makes a run on 40 MB of
# assembler a fifth shorter (a third fewer instructions, as on a source of 30 KB), and taking
# pieces apart in blocks one on 40 MB of empty lines (a quarter fewer instructions; on ordinary
# assembler it gains nothing measurable).
set -eu
tool=sorn
. "$(dirname "$0")/common.sh"
make_sources

# build_sorn <name> [macro]: sorn as one whole-program build, without the faster form that the
# macro of platform/line_feeds.h stands for.
build_sorn() {
  rm -rf sources && mkdir sources && cp -r "$root/platform" "$root/preprocessor" sources/
  if [ $# -gt 1 ]; then sed -i "/^#define $2 1\$/d" sources/platform/line_feeds.h; fi
  c++ -O3 -std=c++17 -flto -static -Isources/platform -o "$1" sources/preprocessor/main.cc \
    sources/preprocessor/sorn.cc sources/preprocessor/blocks.cc sources/platform/console.cc \
    sources/platform/line_feeds.cc sources/platform/text_input.cc sources/platform/system_io.cc \
    sources/platform/system_io_posix.cc
}
build_sorn faster
build_sorn plain-splitting LINE_FEEDS_FOUND_IN_BLOCKS
build_sorn plain-translation LINE_FEEDS_TRANSLATED_IN_BLOCKS

for source in code empty short; do
  runs=10
  [ $source = short ] && runs=300
  hyperfine --warmup 3 --runs $runs -N --output=null --export-json times-$source.json \
    --command-name "$source faster" "./faster $source.asm -cpm" \
    --command-name "$source plain-splitting" "./plain-splitting $source.asm -cpm" \
    --command-name "$source plain-translation" "./plain-translation $source.asm -cpm" > /dev/null
done
python3 - times-code.json times-empty.json times-short.json <<'PY'
import json, sys
for name in sys.argv[1:]:
    runs = {r["command"]: r["median"] * 1000 for r in json.load(open(name))["results"]}
    faster = next(median for command, median in runs.items() if command.endswith(" faster"))
    for command, median in runs.items():
        print(f"{command:25s} median {median:8.2f} ms   / faster = {median / faster:4.2f}")
PY

command -v valgrind > /dev/null || { echo "no instruction counts: valgrind is not installed" >&2; exit 0; }
# The 40 MB sources are cut to 4 MB, which holds the same lines, so that valgrind stays quick.
head -c 4000000 code.asm > code4.asm
head -c 4000000 empty.asm > empty4.asm
echo "instructions of a whole run of sorn -cpm, millions:"
for source in code4 empty4 short; do
  line="$source.asm:"
  for build in faster plain-splitting plain-translation; do
    count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null ./$build $source.asm -cpm 2>&1 > /dev/null |
      sed -n 's/.*Collected : //p')
    [ $build = faster ] && faster=$count
    line="$line $build $(echo "$count $faster" | awk '{printf "%.3f (%.2f)", $1 / 1e6, $1 / $2}')"
  done
  echo "$line"
done
