#!/usr/bin/env bash
# Ctrl-Z gives the shell a usable terminal; fg brings the whole screen back
# in keypad mode, so that a cursor key is a key and not "[A" in a field, and
# a plot on screen comes back as it was.
source "$(dirname "$0")/lib.bash"
program=$1

# Ctrl-Z, the shell's terminal checked, then fg.
stop_and_continue() {
  e2e_keys C-z
  e2e_wait_for "Stopped" 10
  e2e_check_terminal
  e2e_keys fg Enter
}

keypad_on() {
  [ "$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{keypad_cursor_flag}')" = 1 ] ||
    e2e_fail "keypad mode not taken again after fg"
}

e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_wait_for "Input Data or File"
e2e_keys Enter
e2e_wait_for "NUMBER OF WIRES (\\(<=[0-9]+\\) )?> 1"
stop_and_continue
# The screen is drawn whole again, not only what changes from now on.
e2e_wait_for "ANTENNA GEOMETRY:  Input Data or File\\? \\(I/F\\)   I" 10
e2e_wait_for "NUMBER OF WIRES (\\(<=[0-9]+\\) )?> 1" 10
keypad_on
# Cursor keys do nothing in a number field; the 1 typed after them is taken.
e2e_keys Up Home
sleep 0.3
e2e_type 1
e2e_keys Enter
e2e_wait_for "WIRE NO. 1" 10
e2e_absent "\\[A|\\[1~|\\^"

e2e_enter_to_menu
e2e_current_plot
e2e_wait_for "⢸" 10   # the plot's frame in braille
stop_and_continue
e2e_wait_for "Relative Plot of Current Magnitude" 10
e2e_wait_for "⢸" 10
keypad_on
e2e_keys Enter
e2e_wait_for "KOVALEN MENU" 20
e2e_keys q
e2e_wait_for "Thank you" 10
e2e_expect_status 0
e2e_check_terminal
echo "PASS: Ctrl-Z and fg give the terminal back and take it again in $(basename "$program")"
