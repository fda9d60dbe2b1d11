#!/usr/bin/env bash
# A 5,000-pulse problem (4,992 here) says how much memory its solve takes
# and solves within it; under an address-space limit (RLIMIT_AS) too small
# for it the same problem is refused at once, before any allocation, with a
# message that names its pulses and the bytes, and no output file is left.
# usage: memory_of_large_problems.sh KOVALEN_BATCH [KOVALEN87]
set -euo pipefail
source "$(dirname "$0")/array_deck.bash"
batch=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
array_deck "$work/a5000.nec" 208 24
fail() {
  echo "FAIL: $*"
  exit 1
}

# The solve, its largest resident memory measured by the parent.
peak=$(python3 - "$batch" "$work" <<'PY'
import resource, subprocess, sys
batch, work = sys.argv[1], sys.argv[2]
with open(f"{work}/err.txt", "w") as err:
    subprocess.run([batch, f"{work}/a5000.nec", "--format", "csv", "--out", f"{work}/out.csv"], stderr=err, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024)
PY
)
announced=$(sed -n 's/.*a5000\.nec: 4992 pulses, [0-9]* points\? at a time: \([0-9]*\) bytes of memory$/\1/p' "$work/err.txt")
[ -n "$announced" ] || fail "no memory announced: $(cat "$work/err.txt")"
[ "$peak" -le "$announced" ] || fail "the solve took $peak bytes, more than the $announced announced"
[ "$(wc -l <"$work/out.csv")" -eq 2 ] || fail "no source row written"

# Too little address space: refused before the fill, having taken no more
# memory than reading the deck takes.
limit_kb=$((announced / 2 / 1024))
rm -f "$work/out.csv"
refused=$(python3 - "$batch" "$work" "$limit_kb" <<'PY'
import resource, subprocess, sys
batch, work, limit = sys.argv[1], sys.argv[2], int(sys.argv[3]) * 1024
def limited():
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
with open(f"{work}/refused.txt", "w") as err:
    status = subprocess.run([batch, f"{work}/a5000.nec", "--format", "csv", "--out", f"{work}/out.csv"],
                            stderr=err, preexec_fn=limited).returncode
print(status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024)
PY
)
status=${refused% *}
[ "$status" -eq 1 ] || fail "exit $status under the limit: $(cat "$work/refused.txt")"
[ "${refused#* }" -lt $((announced / 4)) ] || fail "the refusal took ${refused#* } bytes"
grep -Eq 'a5000\.nec: 4992 pulses need [0-9]+ bytes of memory \([0-9]+ for the impedance matrix\); [0-9]+ bytes are available$' \
  "$work/refused.txt" || fail "no refusal naming the pulses and bytes: $(cat "$work/refused.txt")"
[ ! -e "$work/out.csv" ] || fail "an output file was written"
[ -z "$(find "$work" -name '.kovalen-*')" ] || fail "a temporary file was left"
echo "PASS: 4,992 pulses solve within the $announced bytes announced (peak $peak); under a limit they are refused"
