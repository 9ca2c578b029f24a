#!/bin/sh
# Speed and peak memory of sorn on a large generated assembler source (50 MB or more), against
# cat of the same file in the same run, and against the floor of any CR LF writer
# (bench/crlf_floor.c: read, memchr, memcpy, write), for both targets. Usage: bench/sorn.sh [build folder]
set -eu
tool=sorn
. "$(dirname "$0")/common.sh"
# One block of a typical source: labels, instructions, comments, nested IF blocks for both
# targets, a 100%-style operand and CR LF line ends on some lines; doubled until large.
cat > block.asm <<'ASM'
; ----------------------------------------------------------------
;	print a string through the system of each target
; ----------------------------------------------------------------
print_string:
	push	hl
	IF CPM
	ld	c,9		; BDOS: print string
	IF NOT BASIC
	call	5
	ENDIF
	ELSE_LABEL:
	ENDIF
	IF BASIC
	IF DEBUG
	ld	a,%10101010	; 100% visible pattern
	ENDIF
	call	00A2h		; CHPUT
	ENDIF
	pop	hl
	ret
ASM
printf '\tdb\t"text",0dh,0ah,"$"\r\n\tdw\t1234h\r\n' >> block.asm
cp block.asm source.asm
while [ "$(wc -c < source.asm)" -lt 50000000 ]; do
  cat source.asm source.asm > doubled.asm && mv doubled.asm source.asm
done
size=$(wc -c < source.asm)
echo "source: $size bytes, $(wc -l < source.asm) lines"

cc -O2 -o crlf_floor "$root/bench/crlf_floor.c"

hyperfine --warmup 3 --runs 20 -N --export-json times.json --output=null \
  --command-name sorn-cpm "$program source.asm -cpm" \
  --command-name sorn-basic "$program source.asm -basic" \
  --command-name crlf-floor "./crlf_floor source.asm" \
  --command-name cat "cat source.asm"

python3 - times.json "$size" <<'PY'
import json, sys
runs = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
size = int(sys.argv[2])
for name, median in runs.items():
    print(f"{name:10s} median {median:7.1f} ms  {size / median / 1000:6.0f} MB/s  {name} / cat = {median / runs['cat']:4.2f}")
PY

printf 'peak resident memory, KB: sorn %s (source of %s bytes), sorn on a 1 KB source %s, cat %s\n' \
  "$(peak_memory "$program" source.asm -cpm)" "$size" "$(head -c 1000 source.asm > small.asm; peak_memory "$program" small.asm -cpm)" \
  "$(peak_memory cat source.asm)"
