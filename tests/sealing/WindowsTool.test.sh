#!/usr/bin/env bash
# zeq57-seal.exe under Wine against the Linux zeq57-seal: with one fixed
# clock both write the same bytes, each verifies the other's files, both say
# the same things with the same exit codes, and a console shows the accents.
# Usage: WindowsTool.test.sh EXE LINUX_TOOL   (WINE: the Wine loader)
set -u
exe="$1"
linux="$2"
wine="${WINE:-/usr/lib/wine/wine64}"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -x "$linux" ] || { echo "FAIL: no Linux tool at $linux (build the default preset first)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# A document of several sealed lines, with accents and a euro sign.
{
  printf '<FORMULARIO><NIT>1234567K</NIT><NOMBRE>Pe\xf1alosa \x93Ana\x94 \x80</NOMBRE><CASILLAS>'
  for i in $(seq 1 40); do printf '<CASILLA ID="%d">A\xf1o %d</CASILLA>' "$i" "$i"; done
  printf '</CASILLAS></FORMULARIO>'
} > doc.xml
export ZEQ57_SEAL_CLOCK=14032024102030400

win() { "$wine" "$exe" "$@"; }

# One clock, one document: the same bytes, CR LF line ends and no CR CR LF.
"$linux" seal doc.xml linux.zeq > linux.out 2>&1 || fail "Linux tool did not seal"
win seal doc.xml windows.zeq > windows.out 2>&1 || fail "Windows tool did not seal"
cmp -s linux.zeq windows.zeq || fail "sealed files differ"
grep -q $'\r\r' windows.zeq && fail "CR CR LF in the Windows tool's file"
sed 's/linux.zeq/X/' linux.out > a; sed 's/windows.zeq/X/' windows.out > b
cmp -s a b || fail "sealing reports differ: $(cat linux.out) / $(cat windows.out)"

# Each verifies the other's file, and --show prints the same bytes (no CR added).
win verify --show linux.zeq > w.show 2>&1 || fail "Windows tool refused the Linux file"
LC_ALL=C.UTF-8 "$linux" verify --show windows.zeq > l.show 2>&1 || fail "Linux tool refused the Windows file"
sed 's/linux.zeq/X/' w.show > a; sed 's/windows.zeq/X/' l.show > b
cmp -s a b || fail "--show differs"
grep -q "Peñalosa “Ana” €" w.show || fail "--show lost the accents: $(cat w.show)"

# The same words and exit codes when something is wrong.
: > empty.zeq
printf 'AAAA\r\n' > damaged.zeq
: > empty.xml
check_same() {
  LC_ALL=C.UTF-8 "$linux" "$@" > l.out 2> l.err; local lc=$?
  win "$@" > w.out 2> w.err; local wc=$?
  [ "$lc" = "$wc" ] || fail "exit codes differ for '$*': $lc / $wc"
  cmp -s l.out w.out || fail "stdout differs for '$*': $(cat l.out) / $(cat w.out)"
  cmp -s l.err w.err || fail "stderr differs for '$*': $(cat l.err) / $(cat w.err)"
}
check_same verify missing.zeq
check_same verify empty.zeq damaged.zeq linux.zeq
check_same seal empty.xml out.zeq
check_same verify
check_same --version
check_same --help

# A name with accents goes through the command line as UTF-16 and onto disk
# as the same name.
win seal doc.xml "Año Ñandú.zeq" > /dev/null 2>&1 || fail "Windows tool could not seal to an accented name"
cmp -s "Año Ñandú.zeq" linux.zeq || fail "the accented name holds other bytes or is missing"

# In a console (a terminal for Wine) the accents show right.
LC_ALL=C.UTF-8 script -qec "$wine $exe verify --show linux.zeq" /dev/null > console.out 2>&1
grep -q "Peñalosa “Ana” €" console.out || fail "the console shows: $(tr -d '\r' < console.out | tail -2)"

if [ "$failures" -eq 0 ]; then echo "Windows tool: all checks passed"; fi
exit "$failures"
