#!/bin/sh
# The bundled example, end to end, with the programs of a build folder (default: build):
# hello.asm prepared by sorn for both targets, the assembled MSX-BASIC program (hello_basic.hex,
# made by a Z80 assembler from sorn's output) turned into a binary image by quilmore, and that
# image into a BLOAD file by fennawick, with and without a jump planted at its start, and the
# assembled cartridge (hello_rom.hex) turned into its 16 KiB ROM image; at the end both programs
# and the cartridge run on msxrun and print their greeting, when the build made msxrun (which needs
# libz80ex-dev), and the cartridge and the BLOAD file run on openMSX with C-BIOS
# (msx_runner/msxrun-openmsx), when those are installed (openmsx, openmsx-data, cbios).
# Everything it writes goes to <build folder>/example/.
set -eu
examples=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$examples/../build}" && pwd)
bin=$(cd "$build/bin" && pwd)
out=$build/example
rm -rf "$out"
mkdir -p "$out"
cd "$out"
cp "$examples/hello.asm" "$examples/hello_basic.hex" "$examples/hello_cpm.hex" "$examples/hello_rom.hex" .

# step COMMAND...: shows the command, then runs it. step_into FILE COMMAND...: the same with the
# command's standard output sent to FILE, the command shown with its redirection; the line that
# shows it goes to the log, not into FILE.
step() { printf '\n$ %s\n' "$*"; "$@"; }
step_into() {
  into=$1
  shift
  printf '\n$ %s > %s\n' "$*" "$into"
  "$@" > "$into"
}
show_bytes() { printf '%s: ' "$1"; od -A n -t x1 -N "$2" "$1"; }

echo "== sorn: one source, two targets (only the lines that differ are shown)"
step_into hello_cpm.asm "$bin/sorn" hello.asm -cpm
step_into hello_basic.asm "$bin/sorn" hello.asm -basic
diff hello_cpm.asm hello_basic.asm | tr -d '\r' || true

echo
echo "== quilmore: Intel HEX to the binary image of target memory"
step "$bin/quilmorea" -o hello.img hello_basic.hex
step "$bin/quilmorea" -kCOM hello_cpm.hex
show_bytes hello.img 16
step "$bin/quilmorea" -s4000 -e7FFF -o hello.rom hello_rom.hex
show_bytes hello.rom 16

echo
echo "== fennawick: the BLOAD header in front (FEH, ORG, load size, run address; low byte first)"
step "$bin/fennawicka" hello.img hello.bin
show_bytes hello.bin 16
step "$bin/fennawicka" -j8104 hello.img hello_j.bin
show_bytes hello_j.bin 16
step "$bin/fennawicka" -b hello.img hello_b.bin
show_bytes hello_b.bin 16

echo
echo "== on msxrun: hello_j.bin as BLOAD loads and runs it on MSX-BASIC, hello_cpm.COM on CP/M, hello.rom as a cartridge"
if [ -x "$bin/msxrun" ]; then
  step "$bin/msxrun" basic hello_j.bin
  step "$bin/msxrun" cpm hello_cpm.COM
  step "$bin/msxrun" rom hello.rom
else
  echo "(not run: $bin/msxrun was not built; it needs libz80ex, Debian package libz80ex-dev)"
fi

echo
echo "== on openMSX with C-BIOS: the screen after hello.rom has booted, and after hello_j.bin has run"
openmsx_runner=$(cd "$examples/../msx_runner" && pwd)/msxrun-openmsx
if "$openmsx_runner" --check 2> /dev/null; then
  step "$openmsx_runner" cart hello.rom
  step "$openmsx_runner" bload hello_j.bin
else
  echo "(not run: openMSX with C-BIOS is not installed; Debian packages openmsx, openmsx-data and cbios)"
fi

echo
echo "Files written to $out, with their sizes:"
cd "$out" && wc -c -- *
