#!/usr/bin/env bash
# A long single solve on a terminal: its fill and its factorisation each show
# a bar on standard error; Ctrl-C during the factorisation ends the program
# within a second, as SIGINT ends it, and leaves neither the output file nor
# a temporary file behind.
# usage: long_solve_interrupted.sh KOVALEN_BATCH [KOVALEN87]
source "$(dirname "$0")/../e2e/lib.bash"
batch=$1
work="$E2E_DIR/work"
mkdir -p "$work"
# 100 grounded monopoles of 32 segments in a row: 3,200 pulses, a
# factorisation of some seconds on two threads. Their spacing and height are
# not binary fractions, so that no integrals or elements repeat to the bit
# and the fill takes long enough for its bar to be seen.
{
  echo "CM a row of grounded monopoles"
  echo "CE"
  for i in $(seq 0 99); do
    x=$(awk "BEGIN { print 0.2131 * $i + 0.0017 * (($i + 1) % 2) }")
    echo "GW $((i + 1)) 32 $x 0 0 $x 0 0.2471 0.0005"
  done
  echo "GE 1"
  echo "GN 1"
  echo "FR 0 1 0 0 299.7924574 0"
  echo "EX 0 1 1 0 1 0"
  echo "EN"
} >"$work/ARRAY.NEC"

e2e_shell 100 25
e2e_keys "'$batch' ARRAY.NEC --jobs 2 --format csv --out out.csv; echo EXIT=\$?" Enter
e2e_wait_for 'ARRAY\.NEC fill \[#*-+\] [0-9]+/3200' 60
e2e_wait_for 'ARRAY\.NEC factorisation \[#*-+\] [0-9]+/3199' 120
pid=$(e2e_program_pid)
[ -n "$pid" ] || e2e_fail "the program is not running"
e2e_keys C-c
ended=0
for i in $(seq 1 20); do
  if ! kill -0 "$pid" 2>/dev/null; then ended=1; break; fi
  sleep 0.05
done
[ "$ended" -eq 1 ] || e2e_fail "still running a second after Ctrl-C"
e2e_expect_status 130
e2e_no_temporaries
[ ! -e "$work/out.csv" ] || e2e_fail "out.csv was written"
echo "PASS: a long solve shows its steps and ends at Ctrl-C without a file"
