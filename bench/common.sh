# Sourced by the benchmarks after they set $tool: sets $program to that tool in the build folder
# named by the benchmark's first argument (default build) and moves into a fresh work folder
# that is removed on exit. Also offers peak_memory, a command's peak resident memory in KB, and
# make_sources, the assembler sources that sorn is measured on.
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
program=$build/bin/$tool
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

peak_memory() { /usr/bin/time -f %M -o memory.txt "$@" > /dev/null 2>&1; cat memory.txt; }

# repeat_file <file> <size> <copy>: as many whole copies of the file as fit the size, one after
# the other.
repeat_file() {
  python3 -c "import sys; b = open(sys.argv[1], 'rb').read(); open(sys.argv[3], 'wb').write(b * (int(sys.argv[2]) // len(b)))" "$@"
}

# Writes the sources of about 40 MB that sorn is measured on: code.asm, ordinary assembler with
# shallow IF blocks, and empty.asm, empty lines (LF only); and short.asm, the example source
# repeated to about 30 KB, the size of the sources users have.
make_sources() {
  # One block of a typical source: labels, instructions, comments, IF blocks two deep for both
  # targets, a 100%-style operand and CR LF line ends on some lines; repeated to 40 MB.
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
  repeat_file block.asm 40000000 code.asm
  head -c 40000000 /dev/zero | tr '\0' '\n' > empty.asm
  repeat_file "$root/examples/hello.asm" 30000 short.asm
}
