#!/bin/sh
# openmsx_screen.sh [-p PICTURE.png] cart ROM | bload FILE
# openmsx_screen.sh --check
#
# Runs a cartridge (a ROM image) or a BLOAD file on the emulator openMSX, an MSX1 with the free
# C-BIOS system ROMs, and writes the text of the screen to standard output once the program has
# come to rest: one line for each row of SCREEN 1, up to the last that shows anything, trailing
# blanks left out. The cartridge boots from slot A. C-BIOS has no BASIC, so a BLOAD file is
# loaded by openmsx_screen.tcl as BLOAD "FILE",R loads it (header read, data written at the load
# address) and started by a small caller that sets SCREEN 1 and calls the run address.
#
# Nothing is shown or played: SDL's dummy video and audio drivers, openMSX's renderer off and
# its settings in a temporary folder. -p saves a picture of the screen as well, drawn by the SDL
# renderer after the machine has run at its own speed for a moment (openMSX then adds a line that
# names the picture to standard output).
#
# Status: 0 when the program came to rest where it should (the cartridge in its own slot, the
# BLOAD program back in its caller); 1 when it did not, the reason on standard error; 2 for a
# wrong command line or an unreadable file; 77 when openMSX or C-BIOS is missing, which --check
# tells alone.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

usage() {
  echo "usage: openmsx_screen.sh [-p PICTURE.png] cart ROM | bload FILE" >&2
  echo "       openmsx_screen.sh --check" >&2
  exit 2
}
picture=""
if [ $# -ge 2 ] && [ "$1" = "-p" ]; then
  case $2 in
    /*) picture=$2 ;;
    *) picture=$(pwd)/$2 ;;
  esac
  shift 2
fi
if [ $# -eq 1 ] && [ "$1" = "--check" ]; then
  mode=check
elif [ $# -eq 2 ] && { [ "$1" = cart ] || [ "$1" = bload ]; }; then
  mode=$1
  [ -r "$2" ] || { echo "openmsx_screen.sh: cannot read $2" >&2; exit 2; }
else
  usage
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/openmsx_screen.XXXXXX")
trap 'rm -rf "$home"' EXIT
export OPENMSX_HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

if ! command -v openmsx > /dev/null 2>&1 || ! openmsx -machine C-BIOS_MSX1 -testconfig > /dev/null 2>&1; then
  echo "SKIPPED: openMSX and its C-BIOS machines are needed (Debian packages openmsx, openmsx-data and cbios)" >&2
  exit 77
fi
[ "$mode" = check ] && exit 0

# The file's name reaches the script through the environment, so that no character of it is
# taken for Tcl syntax.
export OPENMSX_SCREEN_FILE="$2" OPENMSX_SCREEN_PICTURE="$picture" OPENMSX_SCREEN_TEXT="$home/screen"
set -- -machine C-BIOS_MSX1 -script "$here/openmsx_screen.tcl"
[ -n "$picture" ] && set -- "$@" -command 'take_screenshot $env(OPENMSX_SCREEN_PICTURE)'
if [ "$mode" = cart ]; then
  set -- "$@" -cart "$OPENMSX_SCREEN_FILE" -command run_cartridge
else
  set -- "$@" -command 'run_bload_file $env(OPENMSX_SCREEN_FILE)'
fi
# What openMSX says on standard error (among it, on a machine without sound, its complaints about
# the missing MIDI sequencer) is shown when the run fails. The screen's text, which the Tcl
# script writes to a file, goes out through this script's own standard output, at its place in
# a file that commands before and after it write too.
status=0
openmsx "$@" < /dev/null 2> "$home/messages" || status=$?
if [ -f "$home/screen" ]; then cat "$home/screen"; fi
[ $status -eq 0 ] || cat "$home/messages" >&2
exit $status
