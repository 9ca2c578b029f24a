#!/bin/sh
# Speed and peak memory of quilmore converting a HEX file that fills all 64 KiB (16-byte
# records), against objcopy, srec_cat and makebin making the same image, and cat reading the
# HEX file (the floor). Usage: bench/quilmore.sh [build folder], default build.
set -eu
tool=quilmore
. "$(dirname "$0")/common.sh"
head -c 65536 /dev/urandom > image.bin
srec_cat image.bin -binary -o full.hex -intel -address-length=2 -output-block-size=16

hyperfine --warmup 30 --runs 500 -N --export-json times.json --output=null \
  --command-name quilmore "$program -A -o quilmore.bin full.hex" \
  --command-name objcopy "objcopy -I ihex -O binary --gap-fill 0 full.hex objcopy.bin" \
  --command-name srec_cat "srec_cat full.hex -intel -crop 0 0x10000 -fill 0x00 0 0x10000 -o srec_cat.bin -binary" \
  --command-name makebin "makebin -s 65536 full.hex makebin.bin" \
  --command-name cat "cat full.hex"

for peer in quilmore objcopy srec_cat makebin; do
  cmp -s image.bin $peer.bin || echo "warning: $peer.bin differs from the image" >&2
done

python3 - times.json <<'PY'
import json, sys
runs = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
ours = runs["quilmore"]
for name, median in runs.items():
    print(f"{name:9s} median {median:6.2f} ms   quilmore / {name} = {ours / median:4.2f}")
PY

printf 'peak resident memory, KB: quilmore %s, objcopy %s, srec_cat %s, makebin %s, cat %s\n' \
  "$(peak_memory "$program" -A -o quilmore.bin full.hex)" \
  "$(peak_memory objcopy -I ihex -O binary --gap-fill 0 full.hex objcopy.bin)" \
  "$(peak_memory srec_cat full.hex -intel -crop 0 0x10000 -fill 0x00 0 0x10000 -o srec_cat.bin -binary)" \
  "$(peak_memory makebin -s 65536 full.hex makebin.bin)" \
  "$(peak_memory cat full.hex)"
