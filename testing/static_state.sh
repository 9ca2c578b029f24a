#!/bin/sh
# Lists the writable objects of static storage in object files and libraries: variables at
# namespace scope, static members and function-local statics, whatever their linkage (what the
# compiler puts in .bss or .data; the constants of .rodata and .data.rel.ro do not count, nor the
# byte that AddressSanitizer adds beside every global to catch it defined twice, nor the pointer
# to the exception personality routine, DW.ref.__gxx_personality_v0, that the compiler adds
# beside code with clean-ups to run when an exception passes, as unoptimised code has). Each
# argument is FILE=MOST: FILE's objects are listed, and the check fails when it holds more than
# MOST of them. Skips (status 77) when objdump is missing or cannot read the object code (the
# LLVM bitcode of a clang build with link-time optimisation).
# Usage: testing/static_state.sh FILE=MOST...
set -eu
if ! command -v objdump > /dev/null 2>&1; then
  echo "SKIPPED: objdump is not installed (Debian package binutils)"
  exit 77
fi
failed=""
for argument in "$@"; do
  file=${argument%=*}
  most=${argument##*=}
  if ! symbols=$(objdump -t -C "$file" 2> /dev/null); then
    echo "SKIPPED: objdump cannot read $file"
    exit 77
  fi
  # A line of objdump -t: address, flags (O for an object), section, a tab, size, visibility
  # where it is not the default (.hidden) and name.
  objects=$(printf '%s\n' "$symbols" | awk -F '\t' '
    $1 ~ / O \.t?(bss|data)/ {
      count = split($1, head, " ")
      section = head[count]
      if (section ~ /^\.data\.rel\.ro/) next
      name = $2
      sub(/^[0-9a-f]+ +/, "", name)
      sub(/^\.(hidden|internal|protected) +/, "", name)
      if (name ~ /^__odr_asan/ || name ~ /^DW\.ref\./) next
      print "  " section " " name
    }')
  count=0
  [ -n "$objects" ] && count=$(printf '%s\n' "$objects" | wc -l)
  echo "$file: $count (at most $most)"
  [ -n "$objects" ] && printf '%s\n' "$objects"
  [ "$count" -le "$most" ] || failed="$failed $file"
done
if [ -n "$failed" ]; then
  echo "more writable objects of static storage than allowed in:$failed"
  exit 1
fi
