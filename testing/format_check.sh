#!/bin/sh
# Holds every C and C++ source of the tree to .clang-format: names the files whose layout
# differs and fails. Skips (status 77) when clang-format is not installed.
# Usage: testing/format_check.sh [source folder]
set -eu
cd "${1:-$(dirname "$0")/..}"
formatter="${CLANG_FORMAT:-clang-format}"
if ! command -v "$formatter" > /dev/null 2>&1; then
  echo "SKIPPED: clang-format is not installed (Debian package clang-format)"
  exit 77
fi
sources=$(find platform common hex_converter bload_tool preprocessor msx_runner testing fuzz bench examples \
    -name '*.cc' -o -name '*.h' -o -name '*.c' | LC_ALL=C sort)
# One run over every file: names each file and line that differs, and fails if any does.
if ! "$formatter" --style=file --dry-run --Werror $sources; then
  echo "not laid out as .clang-format says; clang-format -i <file> puts a file right"
  exit 1
fi
