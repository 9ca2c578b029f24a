#!/bin/sh
# bash_completion_test.sh <completion script>
# Sources the bash completion of the programs into bash and asks it as bash asks it when
# the user presses Tab (COMP_WORDS, COMP_CWORD, the completion function called with the
# command), in a folder of sample files, and compares the candidates offered. Exits 77
# (skipped) where bash is not installed.
set -u
command -v bash > /dev/null 2>&1 || { echo "SKIPPED: bash is not installed (Debian package bash)"; exit 77; }
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tmp_parent=$(cd "${TMPDIR:-/tmp}" && pwd) || exit 1
work=$(mktemp -d "$tmp_parent/toolset-completion.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/files" && cd "$work/files" || exit 1
mkdir sources
for file in prog.hex GAME.HEX rom.ihx game.com notes.txt hello.asm LIB.MAC "two words.hex" sources/inner.asm \
  HELLO.BIN hello.rom; do
  : > "$file"
done

# Each case: the words on the command line, the last one being completed, then "=>" and the
# candidates offered, in sorted order.
cat > ../cases <<'EOF'
sorn '' => LIB.MAC hello.asm sources
sorn h => hello.asm
sorn hello.asm - => -basic -cpm
sorn -b => -basic
sorn sources/ => sources/inner.asm
quilmore '' => GAME.HEX prog.hex rom.ihx sources two\ words.hex
quilmorea -s100 '' => GAME.HEX prog.hex rom.ihx sources two\ words.hex
quilmore t => two\ words.hex
quilmore - => -A -N -e -k -o -s
quilmorea -o => -o
quilmore -o '' => GAME.HEX HELLO.BIN LIB.MAC game.com hello.asm hello.rom notes.txt prog.hex rom.ihx sources two\ words.hex
quilmore -s '' =>
quilmore -k '' =>
fennawick '' => GAME.HEX HELLO.BIN LIB.MAC game.com hello.asm hello.rom notes.txt prog.hex rom.ihx sources two\ words.hex
fennawicka -b game.com '' => GAME.HEX HELLO.BIN LIB.MAC game.com hello.asm hello.rom notes.txt prog.hex rom.ihx sources two\ words.hex
fennawick - => -A -N -b -j -k -o -r -s
fennawick -o '' =>
fennawicka -j '' =>
msxrun '' => basic cpm rom
msxrun - => --version -P -f -h -l -p -r -s -t
msxrun -l '' =>
msxrun -f '' =>
msxrun -l 5000 c => cpm
msxrun basic '' => HELLO.BIN sources
msxrun -t 3 cpm '' => game.com sources
msxrun -s out.txt -f 9 cpm '' => game.com sources
msxrun rom '' => hello.rom sources
msxrun rom hello.rom -s '' => GAME.HEX HELLO.BIN LIB.MAC game.com hello.asm hello.rom notes.txt prog.hex rom.ihx sources two\ words.hex
msxrun rom hello.rom -p '' => sources
msxrun rom hello.rom -- => --version
msxrun-openmsx '' => bload cart
msxrun-openmsx - => --check -k -m -p
msxrun-openmsx -k k => 
msxrun-openmsx -k keys.txt cart '' => hello.rom sources
msxrun-openmsx -m C-BIOS_MSX2 => C-BIOS_MSX2 C-BIOS_MSX2+ C-BIOS_MSX2+_BR C-BIOS_MSX2+_JP C-BIOS_MSX2_BR C-BIOS_MSX2_JP
msxrun-openmsx -m C-BIOS_MSX1 cart '' => hello.rom sources
msxrun-openmsx bload '' => HELLO.BIN sources
EOF

bash --norc --noprofile -c '
. "$1" || exit 1
failures=0
for program in sorn quilmore quilmorea fennawick fennawicka msxrun msxrun-openmsx; do
  [ "$(complete -p "$program" 2> /dev/null)" = "complete -o filenames -F _tov_msx_toolset $program" ] || {
    echo "FAIL: $program has no completion: $(complete -p "$program" 2>&1)"
    failures=$((failures + 1))
  }
done
while IFS= read -r case; do
  eval "COMP_WORDS=(${case% =>*})"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMPREPLY=(unchanged)
  _tov_msx_toolset "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  offered=""
  [ ${#COMPREPLY[@]} -eq 0 ] || offered=$(printf "%q\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " ")
  expected="${case#*=>}"
  expected="${expected# }"
  [ "$offered" = "${expected}${expected:+ }" ] || {
    echo "FAIL: ${case% =>*}: offered: $offered"
    echo "      expected: $expected"
    failures=$((failures + 1))
  }
done < ../cases
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "bash completes the programs as expected"
' bash_completion_test "$script"
