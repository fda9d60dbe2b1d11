#!/usr/bin/env bash
# A problem of 600 pulses, more than the interactive tables hold, with a
# line between two monopoles' bases and near-field grids of E and H: the
# line changes the source's impedance, and the source and near tables are
# the same bytes on 1, 2, 7 and 15 threads (the solve shared among the
# worker's crew, the near points among the threads).
# usage: networks_near_many_pulses.sh KOVALEN_BATCH [KOVALEN87]
set -euo pipefail
source "$(dirname "$0")/array_deck.bash"
batch=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
array_deck "$work/bare.nec" 24 25
sed 's/^EX 0 1 1 0 1 0$/&\nTL 1 1 12 1 300 1.3 0 0 0 0\nNE 0 5 5 2 -0.3 -0.3 0.05 0.6 0.6 0.2\nNH 0 3 1 4 0.1 0 0.02 1.1 0 0.05/' \
  "$work/bare.nec" >"$work/line.nec"
grep -q '^TL' "$work/line.nec" || { echo "FAIL: the deck has no line"; exit 1; }
"$batch" "$work/bare.nec" --format csv --table source --no-header >"$work/bare.source.csv" 2>/dev/null
for jobs in 1 2 7 15; do
  "$batch" "$work/line.nec" --format csv --table source --no-header --jobs "$jobs" >"$work/source.$jobs.csv" 2>/dev/null
  "$batch" "$work/line.nec" --format csv --table near --jobs "$jobs" >"$work/near.$jobs.csv" 2>/dev/null
done
# The source row: frequency,source,pulse,v_re,v_im,i_re,i_im,r_ohm,x_ohm,...
r_bare=$(cut -d, -f8 "$work/bare.source.csv")
r_line=$(cut -d, -f8 "$work/source.1.csv")
awk -v a="$r_bare" -v b="$r_line" 'BEGIN { exit !(a + 0 > 0 && b + 0 > 0 && (a - b > 1 || b - a > 1)) }' ||
  { echo "FAIL: the line leaves the source's resistance at $r_line ohm (without it $r_bare)"; exit 1; }
rows=$(grep -c '^299.7924574,' "$work/near.1.csv")
[ "$rows" -eq 62 ] || { echo "FAIL: $rows near-field rows, not 50 + 12"; exit 1; }
if grep -q 'NO CURRENTS\|nan' "$work/near.1.csv"; then echo "FAIL: near-field rows without numbers"; exit 1; fi
for jobs in 2 7 15; do
  for table in source near; do
    cmp -s "$work/$table.1.csv" "$work/$table.$jobs.csv" ||
      { echo "FAIL: $table differs on $jobs threads"; diff "$work/$table.1.csv" "$work/$table.$jobs.csv" | head -5; exit 1; }
  done
done
echo "PASS: 600 pulses with a line: R $r_bare -> $r_line ohm; the same bytes on 1, 2, 7 and 15 threads"
