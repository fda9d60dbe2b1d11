#!/usr/bin/env bash
# The program as a newcomer first meets it: title, a key, the geometry command
# with its defaults, the menu, Q, the farewell left on the terminal, exit 0,
# and a terminal that works afterwards.
source "$(dirname "$0")/lib.bash"
program=$1

e2e_start "$program"
e2e_wait_for "KOVA-LEN" 10
e2e_wait_for "Press any key to continue"
e2e_screen | grep -q "█     KOVA-LEN     █" || e2e_fail "title frame not drawn with block characters"
e2e_keys x
e2e_enter_to_menu
for text in "Input Geometry           - G" "QUIT                     - Q" "Your Choice:"; do
  e2e_screen | grep -qF "$text" || e2e_fail "menu line missing: $text"
done
e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_screen | grep -q "Thank you for using KOVALEN" || e2e_fail "farewell not left on the terminal"
e2e_check_terminal
echo "PASS: title, menu and quit in $(basename "$program")"
