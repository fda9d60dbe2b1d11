#!/usr/bin/env bash
# The progress bar: a sweep of some seconds shows it (the points done, their
# percentage and the time left) on standard error in a terminal and erases
# it at the end; with standard error in a file nothing but the messages is
# written there.
# usage: progress_on_terminal.sh KOVALEN_BATCH [KOVALEN87]
source "$(dirname "$0")/../e2e/lib.bash"
batch=$1
work="$E2E_DIR/work"
mkdir -p "$work"
# A 4 m wire of 161 segments (160 pulses) fed at pulse 80: a few
# milliseconds a point on one thread.
printf '%s\r\n' "  1 160   -1" "161 1.0E-3 1 1" "0 0 0 0 0 4.0" "299.7924574" "1" "0" "A" "1" "80 1.0 0.0" >"$work/WIRE.DAT"

e2e_shell
e2e_keys "'$batch' WIRE.DAT --sweep 100:400:3000 --jobs 1 --format csv --out sweep.csv; echo EXIT=\$?" Enter
e2e_wait_for 'WIRE\.DAT \[#*-+\] [0-9]+/3000 [0-9]+% [0-9]+:[0-9]{2} left' 20
e2e_wait_for "EXIT=0" 120
e2e_absent '\[#'
[ "$(wc -l <"$work/sweep.csv")" -eq 3001 ] || e2e_fail "the sweep is not complete"

# Standard error not a terminal: no bar.
(cd "$work" && "$batch" WIRE.DAT --sweep 100:400:3000 --jobs 1 --format csv >/dev/null 2>stderr.txt) ||
  e2e_fail "the sweep failed"
[ ! -s "$work/stderr.txt" ] || e2e_fail "standard error in a file holds: $(head -c 200 "$work/stderr.txt")"
echo "PASS: the progress bar shows on a terminal only"
