#!/usr/bin/env bash
# Writes the outputs whose every byte a restructuring must keep into OUT_DIR:
# the bit dumps of both builds (bits87.txt, bits48.txt), and kovalen-batch's
# report (X.report.txt), JSON with two pattern cuts (X.json) and CSV sweep
# (X.sweep.csv) of every example, and its JSON and standard error of every
# validation deck (X.nec.json, X.nec.err). Record them before a change and
# after it, then compare the two folders with `diff -r`.
# Usage: tools/record_outputs.sh BUILD_DIR OUT_DIR   (run from anywhere)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
batch=$build/kovalen-batch
cd "$root"  # the file names in the outputs are relative to the top of the tree
"$build/bench/dump_bits87" > "$out/bits87.txt"
"$build/bench/dump_bits48" > "$out/bits48.txt"
for file in examples/*.dat; do
  name=$(basename "$file" .dat)
  "$batch" "$file" > "$out/$name.report.txt"
  "$batch" "$file" --format json --pattern 0:5:73,0:15:24 > "$out/$name.json"
  "$batch" "$file" --sweep 100:400:31 --format csv > "$out/$name.sweep.csv" 2>/dev/null
done
for deck in tests/validation/*.nec; do
  name=$(basename "$deck")
  "$batch" "$deck" --format json > "$out/$name.json" 2> "$out/$name.err"
done
