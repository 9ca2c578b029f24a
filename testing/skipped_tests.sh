#!/bin/sh
# Run by CTest after the tests of a build (CTEST_CUSTOM_POST_TEST, cmake/SkippedTests.cmake):
# names each test that was skipped, with its reason, under the summary that names them without
# one. The reasons come from the tests' output in CTest's log of the run:
#
# - a GoogleTest case that skipped: the lines between "<file>:<line>: Skipped" and
#   "[  SKIPPED ] <case>", also where a whole test program is one test (under an emulator);
# - any other test that CTest counted as skipped by its output (SKIP_REGULAR_EXPRESSION): the
#   line that begins with "SKIPPED: " (toolset_test_may_skip), else its first line.
#
# Prints "Skipped: <test> - <reason>", a reason's further lines indented below it, and nothing
# where no test was skipped. Always ends with status 0, so that CTest's own status stands.
# Usage: testing/skipped_tests.sh <build folder>
log=$1/Testing/Temporary/LastTest.log
# CTest runs this while the log is still open under its temporary name.
[ -f "$log.tmp" ] && log=$log.tmp
[ -f "$log" ] || exit 0
awk '
  function show(test, reason,    lines, count, i) {
    sub(/\n+$/, "", reason)
    if (reason == "") reason = "(no reason given)"
    count = split(reason, lines, "\n")
    if (!shown++) print ""
    print "Skipped: " test " - " lines[1]
    for (i = 2; i <= count; ++i) print "    " lines[i]
  }
  # An entry of the log: "<n>/<total> Testing: <test>", its output between "Output:" and the
  # dashes under it and "<end of output>" (on the output'\''s last line where that has no line
  # feed), then how it ended.
  !in_output && /^[0-9]+\/[0-9]+ Testing: / { test = substr($0, index($0, ": ") + 2); next }
  !in_output && $0 == "Output:" { getline; in_output = 1; in_case = 0; first = ""; marked = ""; skips = 0; next }
  in_output {
    end = index($0, "<end of output>")
    if (end) {
      in_output = 0
      $0 = substr($0, 1, end - 1)
      if ($0 == "") next
    }
    if (in_case) {
      if (index($0, "[  SKIPPED ] ") == 1) {
        name = substr($0, 14)
        sub(/ \([0-9]+ ms\)$/, "", name)
        show(name, reason)
        in_case = 0
        ++skips
      } else {
        reason = reason $0 "\n"
      }
    } else if (/: Skipped$/) {
      in_case = 1
      reason = ""
    } else if (first == "" && $0 != "") {
      first = $0
    }
    if (marked == "" && index($0, "SKIPPED: ") == 1) marked = substr($0, 10)
    next
  }
  /^Skip regular expression found in output/ && !skips { show(test, marked != "" ? marked : first) }
' "$log"
exit 0
