#!/usr/bin/env bash
# Runs two builds of dump_bits and fails unless they write the same bits.
# Usage: compare_bits.sh REFERENCE_DUMP OTHER_DUMP
set -euo pipefail
reference=$1 other=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$reference" >"$dir/reference.txt"
"$other" >"$dir/other.txt"
structures=$(grep -c '^structure ' "$dir/reference.txt")
values=$(grep -c '^[a-zA-Z]* -\?[0-9]* -\?[0-9]* [0-9a-f]\{16\}$' "$dir/reference.txt")
if cmp -s "$dir/reference.txt" "$dir/other.txt"; then
  echo "same bits: $structures structures, $values values ($(basename "$other"))"
  exit 0
fi
diff "$dir/reference.txt" "$dir/other.txt" >"$dir/diff.txt" || true
echo "$other writes other bits than $reference:"
head -20 "$dir/diff.txt"
echo "($(grep -c '^>' "$dir/diff.txt") of $(wc -l <"$dir/reference.txt") lines differ)"
exit 1
