#!/bin/sh
# manual_page_generation_test.sh <cmake> <source folder>
# The making of the manual pages from their sources and the message tables
# (cmake/manual_page.cmake): a message pair comes out exactly, romanized as the tag, Japanese
# as \[uXXXX] escapes where the device has the characters; a source that leaves out a text of
# the tables, or names one that the tables do not hold, fails and names it.
set -u
cmake=$1 source=$2
tmp_parent=$(cd "${TMPDIR:-/tmp}" && pwd) || exit 1
work=$(mktemp -d "$tmp_parent/toolset-manual.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

template=$source/hex_converter/quilmore.1.in
tables="$source/hex_converter/quilmore_messages.def;$source/common/common_messages.def"
# make_page <template>: makes the page into $work/page.1, its messages into $work/make.log.
make_page() { "$cmake" -DTEMPLATE="$1" "-DTABLES=$tables" -DOUTPUT="$work/page.1" -P "$source/cmake/manual_page.cmake" > "$work/make.log" 2>&1; }

make_page "$template" || fail "the page of quilmore is not made: $(cat "$work/make.log")"
cat > "$work/expected" <<'PAGE'
.TP
\fBfile cannot read[\fIreadfile\fB]\fP
.if c\[u3042] \{\
.na
\fB\[u30D5]\:\[u30A1]\:\[u30A4]\:\[u30EB]\:\[u304C]\:\[u8AAD]\:\[u307F]\:\[u8FBC]\:\[u3081]\:\[u307E]\:\[u305B]\:\[u3093]\:\[u3002]\:[\fIreadfile\fB]\fP
.br
.ad
.\}
PAGE
grep -A6 -x '\\fBfile cannot read\[\\fIreadfile\\fB\]\\fP' "$work/page.1" | sed '1i .TP' | cmp -s - "$work/expected" ||
  fail "the message file_cannot_read is not made as expected:$(grep -A6 'file cannot read' "$work/page.1")"
grep -n '^\.\\" \(message\|verbatim\|unlisted\|include\) ' "$work/page.1" &&
  fail "lines of the source are left in the page"

# Sources in a folder beside a link to common/, whose part they take in.
mkdir "$work/tool" && ln -s "$source/common" "$work/common" || exit 1
# Without the line of one message.
grep -v '^\.\\" message hex_sum_error$' "$template" > "$work/tool/without.1.in"
make_page "$work/tool/without.1.in" && fail "a page without the message hex_sum_error was made"
# logged <text>: whether CMake's message, whose lines it wraps, holds the text.
logged() { tr -s ' \n' '  ' < "$work/make.log" | grep -q "$1"; }
logged 'does not show the text hex_sum_error' || fail "the missing message is not named: $(cat "$work/make.log")"
# With a message that the tables do not hold.
sed 's/^\.\\" message hex_sum_error$/.\\" message hex_sum_mistake/' "$template" > "$work/tool/unknown.1.in"
make_page "$work/tool/unknown.1.in" && fail "a page with the unknown message hex_sum_mistake was made"
logged 'hex_sum_mistake is no text of' || fail "the unknown message is not named: $(cat "$work/make.log")"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "the manual pages are made with the texts of the message tables, and checked against them"
