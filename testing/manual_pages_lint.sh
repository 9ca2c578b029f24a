#!/bin/sh
# manual_pages_lint.sh <page>...
# Formats each manual page with groff for a UTF-8 terminal, every warning enabled, and fails on
# any warning; mandoc's checker runs too where it is installed, and man -l must open the page
# from another folder where man is installed, in a UTF-8 locale (Japanese messages shown) and
# in the C locale (Japanese messages left out, without a warning). Exits 77 (skipped) without
# groff.
set -u
command -v groff > /dev/null 2>&1 || { echo "SKIPPED: groff is not installed (Debian package groff-base)"; exit 77; }
failed=0
for page in "$@"; do
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || failed=1
  if command -v mandoc > /dev/null 2>&1; then
    warnings="$warnings${warnings:+
}$(mandoc -T lint -W warning "$page" 2>&1)" || failed=1
  fi
  if command -v man > /dev/null 2>&1; then
    for locale in C.UTF-8 C; do
      warnings="$warnings${warnings:+
}$(cd / && LC_ALL=$locale MANWIDTH=80 man -l "$page" 2>&1 > /dev/null)" || failed=1
    done
  fi
  if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings"
    failed=1
  fi
done
exit $failed
