#!/bin/sh
# manual_pages_lint.sh <page>...
# Formats each manual page with groff, every warning enabled, and fails on any warning; mandoc's
# checker runs too where it is installed, and man -l must open the page from another folder
# where man is installed. Exits 77 (skipped) without groff.
set -u
command -v groff > /dev/null 2>&1 || { echo "groff is not installed"; exit 77; }
failed=0
for page in "$@"; do
  warnings=$(groff -man -ww -z "$page" 2>&1) || failed=1
  if command -v mandoc > /dev/null 2>&1; then
    warnings="$warnings${warnings:+
}$(mandoc -T lint -W warning "$page" 2>&1)" || failed=1
  fi
  if command -v man > /dev/null 2>&1; then
    warnings="$warnings${warnings:+
}$(cd / && MANWIDTH=80 man -l "$page" 2>&1 > /dev/null)" || failed=1
  fi
  if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings"
    failed=1
  fi
done
exit $failed
