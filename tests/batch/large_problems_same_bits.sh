#!/usr/bin/env bash
# A 1,000-pulse and a 2,000-pulse problem give the same CSV to the last byte
# (every current and the pattern) on 1, 2, 7 and 15 threads: the fill shared
# out by rows, the blocked factorisation's tiles and the pattern's
# directions change no digit.
# usage: large_problems_same_bits.sh KOVALEN_BATCH [KOVALEN87]
set -euo pipefail
source "$(dirname "$0")/array_deck.bash"
batch=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
array_deck "$work/a1000.nec" 40 25
array_deck "$work/a2000.nec" 80 25
for deck in a1000 a2000; do
  for jobs in 1 2 7 15; do
    "$batch" "$work/$deck.nec" --format csv --table currents --jobs "$jobs" >"$work/$deck.currents.$jobs.csv" 2>/dev/null
    "$batch" "$work/$deck.nec" --format csv --table pattern --jobs "$jobs" >"$work/$deck.pattern.$jobs.csv" 2>/dev/null
  done
  rows=$(($(wc -l <"$work/$deck.currents.1.csv") - 1))
  [ "$rows" -eq "${deck#a}" ] || { echo "FAIL: $deck has $rows current rows"; exit 1; }
  for jobs in 2 7 15; do
    for table in currents pattern; do
      cmp -s "$work/$deck.$table.1.csv" "$work/$deck.$table.$jobs.csv" ||
        { echo "FAIL: $deck $table differs on $jobs threads"; diff "$work/$deck.$table.1.csv" "$work/$deck.$table.$jobs.csv" | head -5; exit 1; }
    done
  done
done
echo "PASS: 1,000 and 2,000 pulses, the same bytes on 1, 2, 7 and 15 threads"
