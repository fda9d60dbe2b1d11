#!/usr/bin/env bash
# A two-wire antenna over ground typed by hand: an inverted L of a grounded
# vertical wire (0,0,0)-(0,0,0.25) and a horizontal wire from its top to
# (0.25,0,0.25), 4 segments each; a 50 + j10 ohm load on pulse 3; the 1 V source
# on the ground pulse 1. Solved, and reported to a file.
source "$(dirname "$0")/lib.bash"
program=$1
work="$E2E_DIR/work"

e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_wait_for "Input Data or File"
e2e_keys i
e2e_wait_for "NUMBER OF WIRES"
e2e_fields 2
e2e_wait_for "WIRE NO. 1"
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys n
#          segments  x1 y1 z1 code1  x2 y2 z2     code2 radius
e2e_fields 4         "" "" "" 0      "" "" 0.25   ""    ""
e2e_wait_for "IS THIS DATA CORRECT"
e2e_screen | grep -qE "END 1 +Zero \\(0\\): Ground;  Other Wire: < This Wire; > 0$" || e2e_fail "end 1 not shown grounded"
e2e_keys Enter
e2e_wait_for "WIRE NO. 2"
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys n
e2e_fields 4         0 0 0.25 1      0.25 0 0.25  ""    0.001
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys Enter
e2e_wait_for "THIS GEOMETRY OK"
# Pulse 1 lies on the ground image (END1 0); pulse 5 joins wire 1 (END1 1, END2 2).
e2e_screen | grep -qE "    0    1    1$" || e2e_fail "ground pulse not listed"
e2e_screen | grep -qE "    1    2    5$" || e2e_fail "junction pulse not listed"
[ "$(e2e_screen | grep -cE '    [0-9]+$')" -ge 8 ] || e2e_fail "the listing lacks pulses"
e2e_keys Enter
e2e_wait_for "PROGRAM CONTROL"
e2e_screen | grep -qF "ENVIRONMENT HAS A z=0 Ground Plane." || e2e_fail "ground plane not shown"
e2e_keys Enter
e2e_wait_for "NO. OF LOADS"
e2e_fields 1
e2e_wait_for "Load No. 1 Set"
e2e_keys n
e2e_fields 3 50 10
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys Enter
e2e_wait_for "SOURCE MENU" 20
e2e_keys Enter
e2e_wait_for "NO. OF EXCITATIONS"
e2e_keys Enter
e2e_wait_for "Excitation No. 1 Set"
e2e_keys n
e2e_fields 1 "" ""
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys Enter
e2e_wait_for "KOVALEN MENU"

e2e_keys c
e2e_wait_for "SOURCE DATA" 20
e2e_wait_for "CURRENT PRINTOUT"
e2e_screen | grep -qE "^PULSE    1   VOLTAGE   = \\( 1\\.0+E\\+0+ \\+ J  0\\.0+E\\+0+\\)Volts" ||
  e2e_fail "the ground-pulse source is not shown at its entered 1 V"
e2e_screen | grep -qE "IMPEDANCE = \\( *[0-9]\\.[0-9]+E[-+][0-9]+ \\+ J *-?[0-9]\\.[0-9]+E[-+][0-9]+\\) Ohms" ||
  e2e_fail "no impedance shown"
e2e_keys n
e2e_wait_for "CURRENT PLOT"
e2e_keys n
e2e_wait_for "KOVALEN MENU"

e2e_report ground.txt y n
report="$work/GROUND.TXT"
[ -f "$report" ] || e2e_fail "no report written"
for text in "ENVIRONMENT (FREE SPACE / GROUND) > Ground" "NO. OF LOADS > 1" "   PULSE NO.   RESISTANCE    REACTANCE" \
  "PULSE    1   VOLTAGE   = (" "****  CURRENT DATA  ****"; do
  grep -qF -- "$text" "$report" || e2e_fail "report lacks: $text"
done
grep -q "RADIATION PATTERN" "$report" && e2e_fail "pattern printed though not asked for"
e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_check_terminal
echo "PASS: a two-wire antenna over ground in $(basename "$program")"
