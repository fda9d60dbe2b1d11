#!/usr/bin/env bash
# Ctrl-C, SIGTERM and SIGHUP at a prompt end the program and leave a usable
# terminal: cooked mode, echo on, the cursor shown, the text screen back.
source "$(dirname "$0")/lib.bash"
program=$1

program_pid() {
  local shell
  shell=$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}')
  pgrep -P "$shell" | head -n 1
}

for how in ctrl-c TERM HUP; do
  e2e_start "$program"
  e2e_wait_for "Press any key to continue" 10
  e2e_keys x
  e2e_enter_to_menu
  case $how in
    ctrl-c) e2e_keys C-c ;;
    *) kill -s "$how" "$(program_pid)" ;;
  esac
  e2e_wait_for "EXIT=(130|143|129)" 10
  e2e_check_terminal
  e2e_absent "KOVALEN MENU"   # the alternate screen is gone, the shell's own is back
  e2e_tmux kill-server
done
# Ctrl-C while a plot holds the screen: no picture is left behind.
e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_enter_to_menu
e2e_keys c
e2e_wait_for "CURRENT PRINTOUT" 20
e2e_keys n
e2e_wait_for "CURRENT PLOT"
e2e_keys Enter
e2e_wait_for "⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀" 10
e2e_keys C-c
e2e_wait_for "EXIT=130" 10
e2e_check_terminal
e2e_absent "⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀"
echo "PASS: Ctrl-C, SIGTERM and SIGHUP restore the terminal in $(basename "$program"), at a prompt and during a plot"
