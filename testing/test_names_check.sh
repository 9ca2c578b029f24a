#!/bin/sh
# Holds the names CTest gives the tests of a build to the shape that `ctest -R` and saved logs
# take well: ASCII letters, digits and "_" in names parted by "." and "/", no printed value of a
# case (GetParam) and no bare number for the case of a parameterised suite, which its name
# generator names instead. Names each test that has another name, and fails.
# Usage: testing/test_names_check.sh <ctest> <build folder>
set -eu
ctest=$1 build=$2
# ctest -N rewrites the log of the folder it lists (Testing/Temporary/LastTest.log), which would
# replace the log of the very run this check is part of: the listing runs from a folder of its
# own that holds the build's tests.
listing=$(mktemp -d)
trap 'rm -rf "$listing"' EXIT
echo "subdirs(\"$(cd "$build" && pwd)\")" > "$listing/CTestTestfile.cmake"
names=$("$ctest" --test-dir "$listing" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "FAIL: ctest lists no tests in $build"; exit 1; }
unfit=$(printf '%s\n' "$names" | LC_ALL=C grep -v -E '^[A-Za-z0-9_./]+$' || true)
unnamed=$(printf '%s\n' "$names" | LC_ALL=C grep -E '/[0-9]+$' || true)
if [ -n "$unfit" ] || [ -n "$unnamed" ]; then
  [ -z "$unfit" ] || printf 'not an ASCII identifier:\n%s\n' "$unfit"
  [ -z "$unnamed" ] || printf 'a case without a name (give its suite a name generator):\n%s\n' "$unnamed"
  exit 1
fi
echo "$(printf '%s\n' "$names" | wc -l) test names, each an ASCII identifier"
