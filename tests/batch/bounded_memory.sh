#!/usr/bin/env bash
# kovalen-batch's memory does not grow with what a small input asks for:
# each run below would need gigabytes if it held its rows, its sweep points
# or its JSON document, and each runs here under an address-space limit
# (ulimit -v) far below that. A run that is still going when its time is up
# (timeout, exit 124) has shown that it streams; one that ends must end
# well. A limit too low for any run gives the usual message and exit 1,
# never an abort.
# usage: bounded_memory.sh KOVALEN_BATCH [KOVALEN87]
set -euo pipefail
batch=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
# An address-space limit means nothing to a sanitizer's shadow memory.
if ldd "$batch" 2>/dev/null | grep -q 'lib[at]san'; then
  echo "SKIP: $(basename "$batch") is built with a sanitizer"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
cp "$root/examples/dipole.dat" DIPOLE.DAT
deck() {  # name, RP card, FR card
  printf '%s\n' "CM dipole" "CE" "GW 1 11 0 0 -0.25 0 0 0.25 0.001" "GE 0" "$3" "EX 0 1 6 0 1 0" "$2" "EN" >"$1"
}
limited() {  # kilobytes, seconds, command...: its exit code
  local kb=$1 seconds=$2
  shift 2
  local code=0
  (ulimit -v "$kb"; exec timeout "$seconds" "$@") >out.txt 2>err.txt || code=$?
  echo "$code"
}
no_fault() {  # what: standard error holds no allocation failure
  ! grep -q 'bad_alloc\|OUT OF MEMORY\|terminate' err.txt || fail "$1: $(head -c 300 err.txt)"
}

# An RP card's counts are bounded as --pattern's are.
deck wide.nec "RP 0 361 9999999 1000 0 0 1 1" "FR 0 1 0 0 299.7924574 0"
code=$(limited 400000 20 "$batch" wide.nec --format csv --table pattern)
[ "$code" = 1 ] || fail "an RP card of 9999999 azimuth angles: exit $code"
grep -q '^wide.nec:7: RP asks 9999999 azimuth angles; KOVALEN tabulates at most 32767$' err.txt ||
  fail "RP card: $(cat err.txt)"
[ ! -s out.txt ] || fail "the refused deck wrote rows"

# Ten million sweep points, from --sweep and from a deck's FR card: the run
# solves and writes rows until its time is up, holding only a few points.
deck long.nec "RP 0 1 1 1000 90 0 0 0" "FR 0 9999999 0 0 100 0.00001"
for run in "DIPOLE.DAT --sweep 1:2:10000000" "long.nec"; do
  # shellcheck disable=SC2086
  code=$(limited 200000 4 "$batch" $run --format csv --jobs 2)
  no_fault "$run"
  [ "$code" = 124 ] || fail "$run: exit $code, $(head -c 300 err.txt)"
  [ "$(wc -l <out.txt)" -gt 100 ] || fail "$run wrote $(wc -l <out.txt) rows in 4 s"
done

# One frequency's pattern of 361 x 32767 rows, streamed cut by cut.
code=$(limited 200000 4 "$batch" DIPOLE.DAT --format csv --table pattern --pattern 0:0.5:361,0:0.01:32767 --jobs 2)
no_fault "a pattern of 11.8 million rows"
[ "$code" = 124 ] || fail "a pattern of 11.8 million rows: exit $code, $(head -c 300 err.txt)"
[ "$(wc -l <out.txt)" -gt 10000 ] || fail "the pattern wrote $(wc -l <out.txt) rows in 4 s"

# A JSON document of some 40 MB written as it goes under a 60 MB limit (held
# whole, it took over 3 times its size), to standard output and to a file.
code=$(limited 60000 120 "$batch" DIPOLE.DAT --sweep 100:400:81 --pattern 0:5:73,0:15:24 --format json --jobs 2)
no_fault "the JSON sweep"
[ "$code" = 0 ] || fail "the JSON sweep: exit $code"
[ "$(wc -c <out.txt)" -gt 30000000 ] || fail "the JSON document is only $(wc -c <out.txt) bytes"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert len(d["problems"][0]["sweep"]) == 81' out.txt ||
  fail "the JSON document does not read back"
mv out.txt whole.json
code=$(limited 60000 120 "$batch" DIPOLE.DAT --sweep 100:400:81 --pattern 0:5:73,0:15:24 --format json --jobs 2 --out file.json)
[ "$code" = 0 ] || fail "the JSON sweep to a file: exit $code, $(head -c 300 err.txt)"
cmp -s whole.json file.json || fail "the JSON file differs from standard output"

# Limits from too low to start to enough: every run ends with exit 0 and a
# whole document, or with exit 1, no file and a message (the memory check's
# refusal before the fill, or an allocation that failed later); none aborts.
for kb in 16000 20000 24000 28000 32000 40000; do
  rm -f low.json
  code=$(limited "$kb" 120 "$batch" DIPOLE.DAT --sweep 100:400:41 --pattern 0:5:73,0:15:24 --format json --jobs 3 --out low.json)
  case $code in
    0) python3 -c 'import json,sys; json.load(open(sys.argv[1]))' low.json || fail "$kb KB: a broken document" ;;
    1) grep -qx 'kovalen-batch: OUT OF MEMORY - RUN ABANDONED' err.txt ||
         grep -qx 'DIPOLE.DAT: 7 pulses need [0-9]* bytes of memory (896 for the impedance matrix); [0-9]* bytes are available' err.txt ||
         fail "$kb KB: $(head -c 300 err.txt)"
       [ ! -e low.json ] || fail "$kb KB: a file was left" ;;
    127) ;;  # the loader could not map the program's libraries
    *) fail "$kb KB: exit $code, $(head -c 300 err.txt)" ;;
  esac
  [ -z "$(find . -name '.kovalen-*')" ] || fail "$kb KB: a staged file was left"
done
echo "PASS: kovalen-batch's memory stays bounded whatever the counts"
