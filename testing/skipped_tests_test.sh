#!/bin/sh
# skipped_tests_test.sh <cmake> <ctest> <build folder> <probe command...>
# The skipped tests named with their reasons after CTest's summary (cmake/SkippedTests.cmake,
# testing/skipped_tests.sh), on a small project of its own that takes the build's module: a
# GoogleTest case that skips (the probe, testing/skip_probe.cc, marked as gtest_discover_tests
# marks its cases), tests that skip by toolset_test_may_skip, after lines of their own or
# without a line feed, one that passes, one that fails, and the probe's whole program as one
# test, as under an emulator, which passes with its skipped case within. The list follows CTest's own output
# and changes neither its status nor the rest of what it prints; a run that skips nothing, and a
# listing, get no list. And every test of the build that may skip by its status is marked so
# that the list finds it.
set -u
cmake=$1 ctest=$2 build=$3
shift 3
tmp_parent=$(cd "${TMPDIR:-/tmp}" && pwd) || exit 1
work=$(mktemp -d "$tmp_parent/toolset-skipped.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

# Tests that skip by their status alone would be counted as skipped but left out of the list.
unmarked=$(find "$build" \( -name 'CTestTestfile.cmake' -o -name '*_tests.cmake' \) -exec grep -h 'SKIP_RETURN_CODE' {} + |
  grep -v 'SKIP_REGULAR_EXPRESSION' | sed 's/^set_tests_properties(\[=\[\(.*\)\]=\] PROPERTIES.*/\1/')
[ -z "$unmarked" ] || fail "tests that skip by their status alone (use toolset_test_may_skip):
$unmarked"

mkdir "$work/source" "$work/build"
cat > "$work/source/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(skipping NONE)
enable_testing()
set(TOOLSET_TESTS ON)
include(${MODULE})
add_test(NAME Passes COMMAND sh -c "echo fine")
add_test(NAME Probe.Skips COMMAND ${PROBE} --gtest_filter=Probe.Skips)
set_tests_properties(Probe.Skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME Script.SkipsAfterLinesOfItsOwn
  COMMAND sh -c "echo 'a.o: 0 (at most 0)'; echo 'SKIPPED: objdump cannot read b.o'; exit 77")
add_test(NAME Script.SkipsWithoutALineFeed
  COMMAND sh -c "printf 'SKIPPED: lintian is not installed (Debian package lintian)'; exit 77")
toolset_test_may_skip(Script.SkipsAfterLinesOfItsOwn Script.SkipsWithoutALineFeed)
add_test(NAME Fails COMMAND sh -c "echo 'not a skip'; exit 1")
add_test(NAME ProbeProgram COMMAND ${PROBE})
PROJECT
module=$(cd "$(dirname "$0")/../cmake" && pwd)/SkippedTests.cmake
probe=$(printf '%s;' "$@")
"$cmake" -S "$work/source" -B "$work/build" "-DMODULE=$module" "-DPROBE=${probe%;}" \
  > "$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }

# run_ctest <name> <arguments...>: CTest's output in $work/<name>.out, its status in $work/<name>.status.
run_ctest() {
  name=$1
  shift
  "$ctest" --test-dir "$work/build" "$@" > "$work/$name.out" 2>&1
  echo $? > "$work/$name.status"
}
# The output without its times, which differ from run to run.
untimed() { sed 's/[0-9.]* sec$/<time>/' "$work/$1.out"; }

run_ctest with_list
cat > "$work/expected" <<'LIST'
The following tests FAILED:
	  5 - Fails (Failed)

Skipped: Probe.Skips - pasmo is not installed (Debian package pasmo)
      and a second line
Skipped: Script.SkipsAfterLinesOfItsOwn - objdump cannot read b.o
Skipped: Script.SkipsWithoutALineFeed - lintian is not installed (Debian package lintian)
Skipped: Probe.Skips - pasmo is not installed (Debian package pasmo)
      and a second line
Errors while running CTest
LIST
grep -A9 -x 'The following tests FAILED:' "$work/with_list.out" | cmp -s - "$work/expected" ||
  fail "the list is not as expected after the summary:
$(cat "$work/with_list.out")"

# The same run without the build's CTestCustom.cmake: the same status, and the same output
# but for the list (blank lines aside).
mv "$work/build/CTestCustom.cmake" "$work/CTestCustom.cmake"
run_ctest without_list
mv "$work/CTestCustom.cmake" "$work/build/CTestCustom.cmake"
cmp -s "$work/with_list.status" "$work/without_list.status" ||
  fail "the status is $(cat "$work/with_list.status") with the list, $(cat "$work/without_list.status") without it"
untimed with_list | grep -v '^$\|^Skipped: \|^      and a second line$' > "$work/with_list.rest"
untimed without_list | grep -v '^$' | diff - "$work/with_list.rest" > "$work/rest.diff" ||
  fail "the list changes the rest of CTest's output: $(cat "$work/rest.diff")"

# Without the failing test the status stays 0; a run that skips nothing and a listing get no list.
run_ctest without_failure -E Fails
[ "$(cat "$work/without_failure.status")" = 0 ] ||
  fail "status $(cat "$work/without_failure.status") without a failing test: $(cat "$work/without_failure.out")"
run_ctest nothing_skipped -R Passes
run_ctest listing -N
for name in nothing_skipped listing; do
  [ "$(cat "$work/$name.status")" = 0 ] || fail "$name: status $(cat "$work/$name.status")"
  grep -q '^Skipped: ' "$work/$name.out" && fail "$name: a list: $(cat "$work/$name.out")"
done

[ $failures -eq 0 ] || exit 1
echo "each skipped test named with its reason after the summary"
