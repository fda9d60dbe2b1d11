#!/usr/bin/env bash
# The Files commands in a real terminal: F, O and a file name write a complete
# report; F, S stores the problem; G, F reads it back (a segment count and a
# frequency changed in the stored file show up in the dialogues).
source "$(dirname "$0")/lib.bash"
program=$1
work="$E2E_DIR/work"

e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_enter_to_menu

e2e_keys f
e2e_wait_for "FILES MENU"
e2e_keys o
e2e_wait_for "Path\\?"
e2e_keys Enter
e2e_wait_for "Kovalen Output File = NUL"
e2e_type "report.txt"
e2e_keys Enter
e2e_wait_for "Do You Want a Page Eject"
e2e_keys n
sleep 0.3
e2e_keys n
e2e_wait_for "CURRENT PRINTOUT  \\(Y/N\\) > N" 30
e2e_keys y
e2e_wait_for "PATTERN PRINTOUT  \\(Y/N\\) > N"
e2e_keys y
e2e_wait_for "KOVALEN MENU" 30
[ -f "$work/REPORT.TXT" ] || e2e_fail "no REPORT.TXT written"
for text in "*     KOVA-LEN     *" "DATA NAME:  REPORT.TXT" "**** ANTENNA GEOMETRY ****" "****PROGRAM CONTROL***" \
  "****     LOADS    ****" "****    SOURCE    ****" "****  SOURCE DATA ****" " IMPEDANCE = (" \
  "****  CURRENT DATA  ****" "****  PATTERN DATA  ****"; do
  grep -qF -- "$text" "$work/REPORT.TXT" || e2e_fail "report lacks: $text"
done
grep -q $'\r$' "$work/REPORT.TXT" || e2e_fail "report lines do not end with CR LF"

e2e_keys f
e2e_wait_for "FILES MENU"
e2e_keys s
e2e_wait_for "Path\\?"
e2e_keys Enter
e2e_wait_for "Kovalen Data Output File = NUL"
e2e_type "prob.dat"
e2e_keys Enter
e2e_wait_for "KOVALEN MENU"
[ -f "$work/prob.dat" ] || e2e_fail "no prob.dat stored"
sed -i 's/^  8 / 10 /; s/^ 2\.99792457400000E+0002/ 1.50000000000000E+0002/; s/^ 2\.9979245740E+02/ 1.5000000000E+02/' \
  "$work/prob.dat"

e2e_keys g
e2e_wait_for "Input Data or File"
e2e_keys f
e2e_wait_for "Path\\?"
e2e_keys Enter
e2e_wait_for "Kovalen Data Input File ="
e2e_screen | grep -q "prob.dat" || e2e_fail "the stored file is not listed"
e2e_type "prob.dat"
e2e_keys Enter
e2e_wait_for "NUMBER OF WIRES"
e2e_keys Enter
e2e_wait_for "NO. OF SEGMENTS"
e2e_screen | grep -qE "NO. OF SEGMENTS .*> 10" || e2e_fail "segments not read back from the file"
e2e_keys Enter
e2e_wait_for "THIS GEOMETRY OK"
e2e_keys Enter
e2e_wait_for "PROGRAM CONTROL"
e2e_screen | grep -qE "FREQUENCY\\(MHZ\\) > +1\\.50*E\\+0*2" || e2e_fail "frequency not read back from the file"
e2e_enter_to_menu
e2e_keys q
e2e_wait_for "EXIT=0" 10
# The shell leaves first, so that nothing it writes on its way out races the
# removal of the working folder.
e2e_keys "exit" Enter
sleep 0.5
echo "PASS: report, store and read back in $(basename "$program")"
