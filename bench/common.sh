# Sourced by the benchmarks after they set $tool: sets $program to that tool in the build folder
# named by the benchmark's first argument (default build) and moves into a fresh work folder
# that is removed on exit. Also offers peak_memory: a command's peak resident memory, in KB.
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
program=$build/bin/$tool
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

peak_memory() { /usr/bin/time -f %M -o memory.txt "$@" > /dev/null 2>&1; cat memory.txt; }
