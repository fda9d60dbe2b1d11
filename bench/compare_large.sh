#!/usr/bin/env bash
# Runs two builds of kovalen-batch on a 1,000-pulse and a 2,000-pulse
# problem and fails unless both write the same CSV of every current and of
# the pattern (another -march, another optimisation level must change no
# digit of a large problem either).
# Usage: compare_large.sh REFERENCE_BATCH OTHER_BATCH
set -euo pipefail
source "$(dirname "$0")/../tests/batch/array_deck.bash"
reference=$1 other=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
array_deck "$dir/a1000.nec" 40 25
array_deck "$dir/a2000.nec" 80 25
for deck in a1000 a2000; do
  for table in currents pattern; do
    "$reference" "$dir/$deck.nec" --format csv --table "$table" >"$dir/reference.csv" 2>/dev/null
    "$other" "$dir/$deck.nec" --format csv --table "$table" >"$dir/other.csv" 2>/dev/null
    if ! cmp -s "$dir/reference.csv" "$dir/other.csv"; then
      echo "$other writes another $table table of $deck than $reference:"
      diff "$dir/reference.csv" "$dir/other.csv" | head -6
      exit 1
    fi
  done
done
echo "same CSV: 1,000 and 2,000 pulses, currents and pattern ($(basename "$other"))"
