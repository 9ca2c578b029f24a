#!/bin/sh
# Start-up of quilmore writing its Japanese help screen to a terminal, where it first decides
# from the locale's name whether the terminal shows UTF-8, against the same screen written to a
# pipe (no decision) and the romanized screen (no Japanese text, so no decision either), each
# in a UTF-8 and in the C locale. `script` (Debian package util-linux) gives hyperfine a
# terminal. Usage: bench/terminal.sh [build folder], default build.
set -eu
tool=quilmore
. "$(dirname "$0")/common.sh"
command -v script > /dev/null || { echo "script (Debian package util-linux) is needed" >&2; exit 1; }

# The help screen ends with status 1, hence -i. What the terminal shows is thrown away by
# script; the figures come back through the JSON files.
cat > runs.sh <<RUNS
for locale in C.UTF-8 C; do
  LC_ALL=\$locale hyperfine -N -i --warmup 50 --runs 1000 --output=inherit --export-json "terminal-\$locale.json" \
    --command-name "Japanese help, terminal, \$locale" "$program" \
    --command-name "romanized help, terminal, \$locale" "$program -A" > /dev/null
  LC_ALL=\$locale hyperfine -N -i --warmup 50 --runs 1000 --output=pipe --export-json "pipe-\$locale.json" \
    --command-name "Japanese help, pipe, \$locale" "$program" > /dev/null
done
RUNS
script -qec "sh runs.sh" /dev/null > /dev/null

python3 - terminal-C.UTF-8.json pipe-C.UTF-8.json terminal-C.json pipe-C.json <<'PY'
import json, sys
for name in sys.argv[1:]:
    for r in json.load(open(name))["results"]:
        print(f'{r["command"]:38s} median {r["median"] * 1000:6.3f} ms  mean {r["mean"] * 1000:6.3f} ms')
PY
