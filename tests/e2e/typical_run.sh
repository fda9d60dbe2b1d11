#!/usr/bin/env bash
# The typical run, as a person at an 80 x 25 terminal meets it: the title; the
# default geometry accepted; its listing; the frequency; the loads; the
# excitation; C with the source data, the current table and the current plot;
# P with 37 rows and the pattern plot; F, O writing a report; F, S storing the
# problem; G, F reading it back (a value changed in the stored file shows up);
# Q with exit code 0.
source "$(dirname "$0")/lib.bash"
program=$1
work="$E2E_DIR/work"
compact=0
case "$(basename "$program")" in kovalen) compact=1 ;; esac

e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_wait_for "ANTENNA GEOMETRY:  Input Data or File\\? \\(I/F\\)   I"
e2e_keys Enter
e2e_wait_for "NUMBER OF WIRES"
e2e_keys Enter
e2e_wait_for "WIRE NO. 1"
e2e_wait_for "IS THIS DATA CORRECT\\?  \\(Y/N\\) > Y"
e2e_keys Enter
e2e_wait_for "THIS GEOMETRY OK\\?  \\(Y/N\\) > Y"
[ "$(e2e_screen | grep -cE '^.{38} .{12}    1    1    [1-7]$')" -eq 7 ] || e2e_fail "the listing does not show 7 pulses"
e2e_keys Enter
e2e_wait_for "\\*\\*\\*\\* PROGRAM CONTROL \\*\\*\\*\\*"
e2e_screen | grep -qE "WAVELENGTH     =  1\\.0+E\\+0+ METERS" || e2e_fail "default wavelength is not 1 metre"
e2e_keys Enter
e2e_wait_for "NO. OF LOADS"
e2e_keys Enter
e2e_wait_for "SOURCE MENU" 20
e2e_keys Enter
e2e_wait_for "NO. OF EXCITATIONS > 1"
e2e_keys Enter
e2e_wait_for "\\*\\*\\*\\* Excitation No. 1 Set \\*\\*\\*\\*"
e2e_keys Enter
e2e_wait_for "KOVALEN MENU"

# C: source data, then the table and the plot.
e2e_keys c
e2e_wait_for "\\*\\*\\*\\* SOURCE DATA \\*\\*\\*\\*" 20
e2e_wait_for "CURRENT PRINTOUT  \\(Y/N\\) > N"
impedance=$(e2e_screen | grep -F " IMPEDANCE = (" | sed -E 's/.*\( *([-0-9.E+]+) \+ J *([-0-9.E+]+)\).*/\1 \2/')
# A half-wave dipole of 8 segments: 75 to 90 ohms and 30 to 50 ohms (see the
# solver's physics tests for the derivation of the band).
awk -v z="$impedance" 'BEGIN { split(z, p, " "); exit !(p[1] > 75 && p[1] < 90 && p[2] > 30 && p[2] < 50) }' ||
  e2e_fail "feed impedance out of the half-wave band: $impedance"
e2e_keys y
e2e_wait_for "CURRENT PLOT      \\(Y/N\\) > Y"
e2e_screen | grep -qF "PHASE" || e2e_fail "current table heading missing"
[ "$(e2e_screen | grep -cE '^ +[1-7]   ')" -eq 7 ] || e2e_fail "current table does not show 7 pulses"
e2e_keys Enter
e2e_wait_for "⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀" 10  # the picture, as braille cells
e2e_absent "CURRENT PLOT"
e2e_keys x
e2e_wait_for "KOVALEN MENU"

# P: the pattern at the initial settings, then its plot.
e2e_keys p
e2e_wait_for "\\*\\*\\*\\* Choose Pattern \\*\\*\\*\\*"
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys Enter
e2e_wait_for "PATTERN PLOT      \\(Y/N\\) > Y" 20
if [ $compact = 1 ]; then last=" 3\\.6000000000E\\+02"; else last=" 3\\.60000000E\\+0002"; fi
e2e_screen | grep -qE "^ *$last " || e2e_fail "the last row is not at zenith 360"
e2e_keys Enter
e2e_wait_for "⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀" 10  # the picture, as braille cells
e2e_keys x
e2e_wait_for "KOVALEN MENU"

# F, O: the report.
e2e_report report.txt y y
report="$work/REPORT.TXT"
[ -f "$report" ] || e2e_fail "no report written"
for text in "*     KOVA-LEN     *" "DATA NAME:  REPORT.TXT" "**** ANTENNA GEOMETRY ****" "****PROGRAM CONTROL***" \
  "****     LOADS    ****" "NO. OF LOADS > 0" "****    SOURCE    ****" "****  SOURCE DATA ****" " IMPEDANCE = (" \
  "****  CURRENT DATA  ****" "****RADIATION PATTERN***" "****  PATTERN DATA  ****"; do
  grep -qF -- "$text" "$report" || e2e_fail "report lacks: $text"
done
# Every line ends with CR LF but the banner's extra line feed (CR LF LF).
[ "$(grep -vc $'\r$' "$report")" -eq 1 ] || e2e_fail "report lines do not end with CR LF"
grep -qF "$(echo "$impedance" | awk '{print $1}')" "$report" || e2e_fail "report impedance differs from the screen's"

# F, S: store the problem; G, F: read it back with one value changed.
e2e_file_command s dipole.dat
e2e_wait_for "KOVALEN MENU"
data="$work/dipole.dat"
[ -f "$data" ] || e2e_fail "no data file stored"
head -n 1 "$data" | grep -qx $'  1   7    8\r' || e2e_fail "first record is not wires 1, pulses 7, listing index 8"
sed -i '2s/^  8 / 10 /' "$data"
e2e_keys g
e2e_wait_for "Input Data or File"
e2e_keys f
e2e_wait_for "Path\\?"
e2e_keys Enter
e2e_wait_for "Kovalen Data Input File ="
e2e_screen | grep -qi "dipole.dat" || e2e_fail "the stored file is not listed"
e2e_type "dipole.dat"
e2e_keys Enter
e2e_wait_for "NUMBER OF WIRES"
e2e_keys Enter
e2e_wait_for "NO. OF SEGMENTS"
e2e_screen | grep -qE "NO. OF SEGMENTS .*> 10" || e2e_fail "segments not read back from the file"
e2e_enter_to_menu
e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_check_terminal
echo "PASS: the typical run in $(basename "$program")"
