#!/bin/sh
# debian_package_lintian.sh <cpack> <CPackConfig.cmake of the build>
# Makes the Debian package in a temporary folder and has lintian judge it: any error or warning
# fails. Exits 77 (skipped) where lintian is not installed.
set -u
command -v lintian > /dev/null 2>&1 || { echo "SKIPPED: lintian is not installed (Debian package lintian)"; exit 77; }
cpack=$1 config=$2
tmp_parent=$(cd "${TMPDIR:-/tmp}" && pwd) || exit 1
work=$(mktemp -d "$tmp_parent/toolset-deb.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB -B "$work" --config "$config" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
set -- "$work"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: cpack made no single .deb"; exit 1; }
lintian --fail-on error,warning --display-level ">=info" "$1" || { echo "FAIL: lintian"; exit 1; }
echo "lintian found no error or warning in $(basename "$1")"
