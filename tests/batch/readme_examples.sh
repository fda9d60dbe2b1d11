#!/usr/bin/env bash
# The README's batch examples (its sh blocks in "Batch runs"), run as written
# in a scratch copy of the tree's layout with the built kovalen-batch at
# build/check, and what each says it leaves behind.
# usage: readme_examples.sh KOVALEN_BATCH [KOVALEN87]
set -euo pipefail
batch=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/build/check"
ln -s "$batch" "$work/build/check/kovalen-batch"
cp -r "$root/examples" "$work/"
awk '/^## Batch runs/ { on = 1 } /^## Tests and benchmarks/ { on = 0 }
     on && /^```sh$/ { block = 1; next } on && /^```$/ { block = 0 } block' "$root/README.md" >"$work/examples.sh"
[ "$(grep -c kovalen-batch "$work/examples.sh")" -ge 4 ] || fail "the README's examples were not found"

output=$(cd "$work" && bash -euo pipefail examples.sh) || fail "an example failed"
[ "$(wc -l <"$work/sweep.csv")" -eq 102 ] || fail "sweep.csv does not hold a header and 101 rows"
head -n 1 "$work/sweep.csv" | grep -qx 'frequency_mhz,source,pulse,v_re,v_im,i_re,i_im,r_ohm,x_ohm,abs_z_ohm,reflection,swr,power_w,error' ||
  fail "sweep.csv has another header"
[ "$(wc -l <"$work/near.csv")" -eq 421 ] || fail "near.csv does not hold a header and 20 x 21 points"
head -n 1 "$work/near.csv" | grep -qx 'frequency_mhz,x_m,y_m,z_m,ex_re,ex_im,ey_re,ey_im,ez_re,ez_im,e_abs,error' ||
  fail "near.csv has another header"
for picture in swr.png polar.png; do
  [ "$(head -c 8 "$work/$picture" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$picture is not a PNG file"
done
printf '%s\n' "$output" | grep -qE '^lowest SWR 1\.[0-9]+ at 28[0-9](\.0)? MHz: R [0-9.]+ X -?[0-9.]+ ohms$' ||
  fail "the JSON script printed: $output"
echo "PASS: the README's batch examples"
