#!/usr/bin/env bash
# Results that cannot be shown, in the real program and under a time-out
# (the sanitizer build runs it too):
# - an active load a little larger than the radiation resistance (-79.860536
#   ohms on pulse 4) makes every pattern value negative: the pattern plot
#   comes and goes at once instead of spinning for ever on rows 1e9 and more
#   off the picture, and the program answers the next keys;
# - a source voltage whose power and impedance leave the real type (1e300 V
#   in kovalen87, 1e21 V in the compact build) gives no currents;
# - a zenith start and step beyond the type's range abandon the command.
# Both builds say the same.
source "$(dirname "$0")/lib.bash"
program=$1
compact=0
case "$(basename "$program")" in kovalen) compact=1 ;; esac
if [ $compact = 1 ]; then huge_volts=1e21 huge_angle=1e37; else huge_volts=1e300 huge_angle=1e308; fi

e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_enter_to_menu

# The load, then P, Y, Y.
e2e_one_load 4 -79.860536 0
e2e_keys p
e2e_wait_for "Choose Pattern" 20
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys y
e2e_wait_for "PATTERN PLOT      \\(Y/N\\) > Y" 20
# The table: -999 dB in both columns, every row.
[ "$(e2e_screen | grep -cE '^ +[-0-9.E+]+ +[-0-9.E+]+ +-9\.99.*E\+0+2 +-9\.99.*E\+0+2$')" -ge 10 ] ||
  e2e_fail "the table does not show -999 dB"
e2e_keys y
e2e_wait_for "NO CURVES - THE NORMALISING POWER IS NEGATIVE" 10  # in the empty frame
e2e_keys x
e2e_wait_for "KOVALEN MENU" 10
# Loads back to none.
e2e_keys l
e2e_wait_for "NO. OF LOADS"
e2e_fields 0
e2e_wait_for "KOVALEN MENU"

# X, A, one source, its magnitude edited to $1.
source_volts() {
  e2e_keys x
  e2e_wait_for "SOURCE MENU"
  e2e_keys Enter
  e2e_wait_for "NO. OF EXCITATIONS"
  e2e_fields ""
  e2e_wait_for "Excitation No. 1 Set"
  e2e_keys n
  e2e_fields "" "$1" ""
  e2e_wait_for "IS THIS DATA CORRECT"
  e2e_keys y
  e2e_wait_for "KOVALEN MENU"
}

# The huge source.
source_volts "$huge_volts"
e2e_keys c
e2e_wait_for "FLOATING POINT OVERFLOW - NO CURRENTS\\.  PRESS ANY KEY" 20
e2e_absent "NAN"
e2e_absent "INF"
e2e_keys x
e2e_wait_for "KOVALEN MENU"
# A source of 1 V again.
source_volts 1

# The angles beyond the type.
e2e_keys p
e2e_wait_for "Choose Pattern" 20
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys n
e2e_fields "$huge_angle" "$huge_angle" "" "" "" ""
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys y
e2e_wait_for "FLOATING POINT OVERFLOW - COMMAND ABANDONED  PRESS ANY KEY" 20
e2e_absent "INF"
e2e_keys x
e2e_wait_for "KOVALEN MENU"

e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_check_terminal
echo "PASS: an active load, a huge source and huge angles in $(basename "$program")"
