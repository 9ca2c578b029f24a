#!/bin/sh
# docs/screenshots.sh [build folder]
# Makes the README's pictures of the example: docs/cartridge_on_msxrun.png, the screen as msxrun
# draws it once hello.rom has come to rest; on openMSX with C-BIOS, docs/cartridge_on_openmsx.png,
# the screen once hello.rom has booted, and docs/bload_on_openmsx.png, the screen once HELLO.BIN,
# loaded as BLOAD "HELLO.BIN",R loads it, has run. The files are made from the shipped HEX files
# by the programs of the build folder (default: build). CI does not run it: openMSX's pictures
# need its SDL renderer (here on SDL's dummy video driver) and a moment of the machine running
# at its own speed.
set -eu
docs=$(cd "$(dirname "$0")" && pwd)
examples=$docs/../examples
bin=$(cd "${1:-$docs/../build}/bin" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/screenshots.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Runs the command and shows what it printed only when it fails.
quietly() { "$@" > messages 2>&1 || { cat messages >&2; exit 1; }; }

quietly "$bin/quilmorea" -s4000 -e7FFF -o hello.rom "$examples/hello_rom.hex"
quietly "$bin/quilmorea" -o hello_basic.bin "$examples/hello_basic.hex"
quietly "$bin/fennawicka" -j8104 hello_basic.bin HELLO.BIN
quietly "$bin/msxrun" -p "$docs/cartridge_on_msxrun.png" rom hello.rom
quietly "$docs/../msx_runner/msxrun-openmsx" -p "$docs/cartridge_on_openmsx.png" cart hello.rom
quietly "$docs/../msx_runner/msxrun-openmsx" -p "$docs/bload_on_openmsx.png" bload HELLO.BIN
echo "written: $docs/cartridge_on_msxrun.png $docs/cartridge_on_openmsx.png $docs/bload_on_openmsx.png"
