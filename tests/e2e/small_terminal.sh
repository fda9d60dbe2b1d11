#!/usr/bin/env bash
# A terminal smaller than 80 x 25 is asked to grow; once it has, the program
# carries on from where it was, and a resize during a screen redraws it.
source "$(dirname "$0")/lib.bash"
program=$1

e2e_start "$program" 79 24
e2e_wait_for "enlarge the terminal" 10
e2e_absent "KOVA-LEN"
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_wait_for "Press any key to continue" 10
e2e_tmux resize-window -t "$E2E_SESSION" -x 100 -y 30
sleep 0.5
e2e_wait_for "█     KOVA-LEN     █" 5
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_keys x
e2e_wait_for "Input Data or File"
e2e_keys Enter
e2e_wait_for "NUMBER OF WIRES"
e2e_keys Enter
e2e_wait_for "IS THIS DATA CORRECT"
# Shrunk and grown again in the middle of a wire's screen: the whole screen,
# fields and question, comes back as it was.
e2e_tmux resize-window -t "$E2E_SESSION" -x 70 -y 20
e2e_wait_for "enlarge the terminal" 5
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_wait_for "IS THIS DATA CORRECT\\?  \\(Y/N\\) > Y" 5
for text in "WIRE NO. 1" "END 1 COORDINATES (X Y Z) >" "RADIUS >"; do
  e2e_screen | grep -qF "$text" || e2e_fail "not redrawn after the resize: $text"
done
e2e_enter_to_menu
e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_check_terminal
e2e_kill_server

# LINES and COLUMNS left in the environment say nothing of the terminal:
# its real size counts, either way.
for case in "80 25 LINES=24 COLUMNS=79 KOVA-LEN" "79 24 LINES=30 COLUMNS=100 enlarge"; do
  read -r cols rows lines columns expected <<<"$case"
  e2e_shell "$cols" "$rows"
  e2e_keys "clear; env $lines $columns '$program'" Enter
  e2e_wait_for "$expected" 10
  e2e_keys C-c
  e2e_expect_status 130
  e2e_kill_server
done
echo "PASS: small terminal asked to grow in $(basename "$program")"
