#!/bin/sh
# install_smoke_test.sh <cmake> <build folder> <install component> <source folder> <bin dir> <man dir>
#   <doc dir> <bash completion dir> <data dir> msxrun|no-msxrun
#
# Installs the build into a fresh temporary prefix, as the README does (--strip), and runs the
# installed programs there: the exact set of files installed, the programs stripped of their
# symbol tables, each program's help screen and exit status, one real run of each compared byte
# for byte (standard output, standard error, status, file written), each manual page, as
# installed and as man shows it, the bash completion as bash-completion loads it, and the
# licence. Everything it writes stays inside the temporary prefix, which is removed at the end;
# it needs no root.
set -u
cmake=$1 build=$2 component=$3 source=$4 bindir=$5 mandir=$6 docdir=$7 completiondir=$8 datadir=$9
shift 8
with_msxrun=$2

case "$bindir$mandir$docdir$completiondir" in
  /*) echo "the install folders must be relative to the prefix: $bindir, $mandir, $docdir, $completiondir"; exit 1 ;;
esac
# A relative TMPDIR would follow the cd below; make it absolute first.
tmp_parent=$(cd "${TMPDIR:-/tmp}" && pwd) || exit 1
prefix=$(mktemp -d "$tmp_parent/toolset-install.XXXXXX") || exit 1
trap 'rm -rf "$prefix"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" --component "$component" --strip > "$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log"; echo "FAIL: cmake --install"; exit 1; }
rm "$prefix/install.log"

bin=$prefix/$bindir
man1=$prefix/$mandir/man1
pages="sorn quilmore quilmorea fennawick fennawicka"
[ "$with_msxrun" = msxrun ] && pages="$pages msxrun"

# Exactly the programs, their pages gzipped and the second builds' pages as links to the first
# builds' ones, the bash completion (sorn's, and the others' names as links to it), and the
# licence; with msxrun, msxrun-openmsx and its Tcl script as well; nothing else.
expected_files=$({
  if [ "$with_msxrun" = msxrun ]; then
    echo "$bindir/msxrun-openmsx"
    echo "$mandir/man1/msxrun-openmsx.1.gz -> msxrun.1.gz"
    echo "$completiondir/msxrun-openmsx -> sorn"
    echo "$datadir/msxrun-openmsx.tcl"
  fi
  for p in $pages; do
    echo "$bindir/$p"
    case $p in
      *a) echo "$mandir/man1/$p.1.gz -> ${p%a}.1.gz" ;;
      *) echo "$mandir/man1/$p.1.gz" ;;
    esac
    case $p in
      sorn) echo "$completiondir/sorn" ;;
      *) echo "$completiondir/$p -> sorn" ;;
    esac
  done
  echo "$docdir/copyright"
} | sort)
installed_files=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort |
  while read -r file; do
    if [ -L "$file" ]; then echo "$file -> $(readlink "$file")"; else echo "$file"; fi
  done)
[ "$installed_files" = "$expected_files" ] ||
  fail "installed files differ:$(printf '\n%s\n--- expected ---\n%s' "$installed_files" "$expected_files")"
for p in $pages; do
  [ -x "$bin/$p" ] || fail "$bin/$p is not executable"
  # Stripped: no symbol table (readelf, from binutils), or at least smaller than as built.
  if command -v readelf > /dev/null 2>&1; then
    readelf -S -W "$bin/$p" | grep -q ' \.symtab ' && fail "$bin/$p still has its symbol table"
  elif [ "$(wc -c < "$bin/$p")" -ge "$(wc -c < "$build/bin/$p")" ]; then
    fail "$bin/$p is not smaller than $build/bin/$p: not stripped"
  fi
done

work=$prefix/smoke
mkdir "$work" && cd "$work" || exit 1

# Each argument as one line with the CR LF line end the programs write.
crlf() { for line in "$@"; do printf '%s\r\n' "$line"; done; }

# check <name> <status> <expected stdout file> <expected stderr file> <program> <arguments...>
# Runs an installed program and compares its status and both streams, byte for byte.
check() {
  name=$1 want_status=$2 want_out=$3 want_err=$4
  shift 4
  program=$1
  shift
  "$bin/$program" "$@" > out.actual 2> err.actual
  status=$?
  [ "$status" -eq "$want_status" ] || fail "$name: status $status, expected $want_status"
  cmp -s out.actual "$want_out" || fail "$name: standard output differs$(od -c out.actual | head -20)"
  cmp -s err.actual "$want_err" || fail "$name: standard error differs$(od -c err.actual | head -20)"
}

# check_file <name> <file> <expected bytes, as printf text>
check_file() {
  printf "$3" > file.expected
  cmp -s "$2" file.expected || fail "$1: $2 differs$(od -A x -t x1 "$2" 2>&1 | head -5)"
}

: > empty
banner() { crlf "	tov $1   ver$2   for Windows" "			by the tov MSX toolset developers"; }
banner quilmore 1.1 > quilmore.banner
banner fennawick 1.0 > fennawick.banner

# check_as_built <name> <program> <arguments...>
# Runs the installed program and the one in the build folder, whose bytes the end-to-end tests
# check, and compares status and both streams.
check_as_built() {
  name=$1 program=$2
  shift 2
  "$build/bin/$program" "$@" > built.out 2> built.err
  built_status=$?
  check "$name" "$built_status" built.out built.err "$program" "$@"
}

# Help screens, as the built programs show them: both builds of each tool, each language.
check_as_built "sorn help" sorn
check_as_built "quilmore help" quilmore
check_as_built "quilmorea help" quilmorea
check_as_built "quilmore -A help" quilmore -A
check_as_built "fennawick help" fennawick
check_as_built "fennawicka help" fennawicka

# sorn: one source prepared for MSX-BASIC.
printf '\torg\t8100h\n\tIF CPM\n\tld\tc,9\n\tENDIF\n\tIF NOT CPM\n\tret\n\tENDIF\n' > hello.asm
crlf "cpm	equ	0	;sorn.exe wrote. 1:CP/M or MSX-DOS" \
  "basic	equ	1	;sorn.exe wrote. 1:MSX BASIC OS(not CP/M,not MSX-DOS,not ROM)" \
  "	org	8100h" ";Comment out by sorn: 	IF CPM" ";Comment out by sorn: 	ld	c,9" \
  ";Comment out by sorn: 	ENDIF" "	IF NOT CPM" "	ret" "	ENDIF" > sorn.out
check "sorn -basic" 0 sorn.out empty sorn hello.asm -basic

# quilmorea and quilmore: four bytes at 0100H and one at 0106H, with a gap between them.
printf ':0401000001020304F1\r\n:01010600AA4E\r\n:00000001FF\r\n' > prog.hex
crlf "start=100 , ad_end=106  ,size=0x7 (7)" "output [prog.bin]" > quilmorea.out
check "quilmorea prog.hex" 0 quilmorea.out quilmore.banner quilmorea prog.hex
check_file "quilmorea prog.hex" prog.bin '\001\002\003\004\000\000\252'

crlf "start=102 , ad_end=106  ,size=0x5 (5)" "output [prog.COM]" > quilmore.out
check "quilmore -s102 -kCOM" 0 quilmore.out quilmore.banner quilmore -s102 -kCOM prog.hex
check_file "quilmore -s102 -kCOM" prog.COM '\003\004\000\000\252'

# fennawick: the BDS C jump over a five-byte program; the header's third word is its size.
printf '\000\000\000\000\311' > game.com
crlf "ORG=8100H , Load byte size=5H  ,Run address=8100H " \
  "write jump initial address[87f6H] for BDS C+MSX-BASIC fixed C.CCC" "output [game.bin]" > fennawick.out
check "fennawick -b" 0 fennawick.out fennawick.banner fennawick -b game.com
check_file "fennawick -b" game.bin '\376\000\201\005\000\000\201\303\366\207\000\311'

# fennawicka: quilmorea's image rewritten in place, with its own ORG and a jump.
crlf "ORG=8a00H , Load byte size=7H  ,Run address=8100H " \
  "write jump(JP) 8a10H code 3bytes in ORG to ORG+2" "output [prog.bin]" > fennawicka.out
check "fennawicka -o8A00 -j8A10" 0 fennawicka.out fennawick.banner fennawicka -o8A00 -j8A10 prog.bin
check_file "fennawicka -o8A00 -j8A10" prog.bin '\376\000\212\007\000\000\201\303\020\212\004\000\000\252'

# msxrun: its usage text, a real run, and msxrun-openmsx's, which finds its Tcl script installed.
if [ "$with_msxrun" = msxrun ]; then
  check_as_built "msxrun -h" msxrun -h
  printf '\376\000\300\006\000\000\300\076\041\315\242\000\311' > HI.BIN
  printf '!' > msxrun.out
  check "msxrun basic HI.BIN" 0 msxrun.out empty msxrun basic HI.BIN
  "$bin/msxrun-openmsx" --check > /dev/null 2>&1
  status=$?
  if [ $status -eq 0 ]; then
    printf '%s\n' '!' > openmsx.out
    check "msxrun-openmsx bload HI.BIN" 0 openmsx.out empty msxrun-openmsx bload HI.BIN
  elif [ $status -ne 77 ]; then
    fail "msxrun-openmsx --check: status $status"
  fi
fi

# Manual pages: installed as the build made them, gzipped, and shown by man under every name.
manual_names="sorn quilmore fennawick"
[ "$with_msxrun" = msxrun ] && manual_names="$manual_names msxrun"
for name in $manual_names; do
  gzip -dc "$man1/$name.1.gz" | cmp -s "$build/man/$name.1" - || fail "$man1/$name.1.gz is not $build/man/$name.1"
done

# The licence, in Debian's machine-readable form, holds the text of LICENSE.
copyright=$prefix/$docdir/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "$copyright is not in the machine-readable form"
grep -qx 'Copyright: 2026 tov MSX toolset developers' "$copyright" || fail "$copyright names no copyright holder"
sed -n '/^License: Expat$/,/^$/p' "$copyright" | sed -e '1d' -e '/^$/d' -e 's/^ //' -e 's/^\.$//' > licence.text
if [ "$with_msxrun" = msxrun ]; then
  grep -qx 'Files: usr/bin/msxrun' "$copyright" || fail "$copyright does not name msxrun's licence"
  grep -qx 'License: GPL-2+' "$copyright" || fail "$copyright does not say that msxrun is GPL-2+"
fi
sed '1,/^Copyright/d' "$source/LICENSE" | sed '1d' | cmp -s - licence.text ||
  fail "$copyright does not hold the licence text of LICENSE"
if command -v man > /dev/null 2>&1; then
  for p in $pages; do
    case $p in
      quilmore*) title="quilmore, quilmorea - turn an Intel HEX file" ;;
      fennawick*) title="fennawick, fennawicka - add an MSX-BASIC BLOAD header" ;;
      sorn) title="sorn - prepare a Z80 assembler source" ;;
      msxrun) title="msxrun, msxrun-openmsx - run an MSX program headless" ;;
    esac
    LC_ALL=C MANPATH="$prefix/$mandir" MANWIDTH=80 man -P cat "$p" > man.out 2> man.err ||
      fail "man $p: $(cat man.err)"
    grep -q "^ *$title" man.out || fail "man $p does not show its page"
    grep -q "^EXIT STATUS" man.out || fail "man $p has no EXIT STATUS section"
  done
else
  echo "man is not installed: the pages were only checked as files"
fi

# Bash completion: bash-completion finds it for each program in the prefix's share folder (as
# for ~/.local/share) and loads it by each program's name.
loader=/usr/share/bash-completion/bash_completion
if command -v bash > /dev/null 2>&1 && [ -f "$loader" ]; then
  completed=$pages
  [ "$with_msxrun" = msxrun ] && completed="$completed msxrun-openmsx"
  for p in $completed; do
    loaded=$(XDG_DATA_HOME="$prefix/${completiondir%/bash-completion/completions}" bash --norc --noprofile -c '
      . "$1" && __load_completion "$2" && complete -p "$2"' completion "$loader" "$p" 2>&1)
    [ "$loaded" = "complete -o filenames -F _tov_msx_toolset $p" ] ||
      fail "bash-completion does not load the completion of $p: $loaded"
  done
else
  echo "bash or bash-completion is not installed: the completion was only checked as files"
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "installed into a temporary prefix; programs, manual pages and completion checked"
