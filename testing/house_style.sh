#!/bin/sh
# Holds the sources to the parts of the house style (docs/DEVELOPING.md) that a tool can
# check: internal linkage through anonymous namespaces alone (no function or variable at
# namespace scope declared static), and, through clang-tidy on the programs' own sources as the
# build compiles them, no (void) parameter lists, every parameter named (an unused one by a
# comment), declarations and definitions naming their parameters alike, and nullptr for the null
# pointer. Skips (status 77) when clang-tidy is not installed or the build has no compilation
# database. Usage: testing/house_style.sh <source folder> <build folder>
set -eu
cd "$1"
build=$2
if ! command -v clang-tidy > /dev/null 2>&1; then
  echo "SKIPPED: clang-tidy is not installed (Debian package clang-tidy)"
  exit 77
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "SKIPPED: $build holds no compile_commands.json (configure with CMAKE_EXPORT_COMPILE_COMMANDS)"
  exit 77
fi
folders="platform common hex_converter bload_tool preprocessor msx_runner testing fuzz"
failed=0

# A line that begins with "static" outside a function is a static function or variable at
# namespace scope (the layout puts no other code in column 0).
if grep -n '^static [^_]' $(find $folders -name '*.cc' -o -name '*.h' | LC_ALL=C sort); then
  echo "internal linkage goes through anonymous namespaces, not static"
  failed=1
fi

# The programs' own sources that this build compiles (the Windows layer's files are not among them).
sources=$(find platform common hex_converter bload_tool preprocessor msx_runner -name '*.cc' ! -name '*_test.cc' \
    ! -name '*_windows.cc' ! -path 'platform/windows/*' | LC_ALL=C sort)
checks='-*,modernize-redundant-void-arg,readability-named-parameter,readability-inconsistent-declaration-parameter-name,modernize-use-nullptr'
if ! clang-tidy -p "$build" --quiet --checks="$checks" --warnings-as-errors='*' $sources 2> /dev/null; then
  echo "clang-tidy ($checks) finds the lines above"
  failed=1
fi
exit $failed
