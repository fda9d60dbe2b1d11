#!/usr/bin/env bash
# A plane wave on the default dipole with a 50 ohm load at its centre: the
# wave arrives from the horizon (theta 90) polarised along theta, so its field
# lies along the wire. C shows the load's voltage, current and impedance (the
# plane-wave form with " Volts"); P normalises by the Poynting amplitude.
source "$(dirname "$0")/lib.bash"
program=$1

e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_enter_to_menu

e2e_one_load 4 50 0

e2e_keys x
e2e_wait_for "SOURCE MENU"
e2e_keys p
e2e_wait_for "PLANE WAVE INCIDENCE"
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys n
#          theta phi polarisation amplitude phase
e2e_fields 90    ""  ""           ""        ""
e2e_wait_for "IS THIS DATA CORRECT"
e2e_screen | grep -qE "Incidence from:  Theta, Phi: +90\\.00000 +0\\.00000" || e2e_fail "theta not taken"
e2e_keys Enter
e2e_wait_for "KOVALEN MENU"

e2e_keys c
e2e_wait_for "SOURCE DATA" 20
e2e_wait_for "CURRENT PRINTOUT"
line=$(e2e_screen | grep -E "^PULSE    4   VOLTAGE   = \\(.*\\) Volts$") || e2e_fail "no load line in the plane-wave form"
e2e_screen | grep -qE "IMPEDANCE = \\( 5\\.0+E\\+0*1 \\+ J  0\\.0+E\\+0+\\) Ohms" || e2e_fail "the load's own impedance is not shown"
e2e_keys n
e2e_wait_for "CURRENT PLOT"
e2e_keys n
e2e_wait_for "KOVALEN MENU"

e2e_keys p
e2e_wait_for "Choose Pattern"
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys Enter
e2e_wait_for "PATTERN PLOT      \\(Y/N\\) > Y" 20
e2e_keys n
e2e_wait_for "KOVALEN MENU"
e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_check_terminal
echo "PASS: a plane wave on a loaded dipole in $(basename "$program"): $line"
