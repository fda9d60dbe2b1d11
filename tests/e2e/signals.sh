#!/usr/bin/env bash
# Ctrl-C, Ctrl-\, SIGTERM, SIGHUP and SIGABRT end the program as the signal
# does and leave a usable terminal: cooked mode, echo on, the cursor shown,
# keypad-transmit mode off, the text screen back. Each comes while a report
# is being written (its hidden temporary file exists), and none leaves that
# file behind.
source "$(dirname "$0")/lib.bash"
program=$1

# The program alone on the shell's command line: a program ended by SIGINT
# ends the rest of a command list too, so its status is asked afterwards.
start_alone() {
  e2e_shell
  e2e_keys "clear; '$program'" Enter
}

# Main menu, then F, O to REPORT.TXT, up to the first page-eject question.
start_report() {
  start_alone
  e2e_wait_for "Press any key to continue" 10
  e2e_keys x
  e2e_enter_to_menu
  e2e_file_command o REPORT.TXT
  e2e_wait_for "Do You Want a Page Eject"
  [ -n "$(find "$E2E_DIR/work" -name '.kovalen-*')" ] || e2e_fail "no staged report file to test with"
}

for how in ctrl-c:130 'ctrl-\:131' TERM:143 HUP:129 ABRT:134; do
  signal=${how%%:*} code=${how##*:}
  start_report
  case $signal in
    ctrl-c) e2e_keys C-c ;;
    'ctrl-\') e2e_keys 'C-\' ;;
    *) kill -s "$signal" "$(e2e_program_pid)" ;;
  esac
  e2e_expect_status "$code"
  e2e_check_terminal
  e2e_absent "Page Eject"   # the alternate screen is gone, the shell's own is back
  e2e_no_temporaries
  [ ! -e "$E2E_DIR/work/REPORT.TXT" ] || e2e_fail "a report was written after $signal"
  e2e_kill_server
  rm -rf "$E2E_DIR/work"
done

# Ctrl-C while a plot holds the screen: no picture is left behind.
start_alone
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_enter_to_menu
e2e_current_plot
e2e_wait_for "⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀" 10
e2e_keys C-c
e2e_expect_status 130
e2e_check_terminal
e2e_absent "⠀⠀⠀⠀⠀⠀⠀⠀⠀⠀"
e2e_kill_server

# A terminal whose terminfo strings carry padding (a VT100's sgr0 is
# "\E[m^O$<2>"): the restore sends the strings without it, so nothing of it
# shows.
E2E_TERM=vt100 start_alone
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_wait_for "Input Data or File"
e2e_keys C-c
e2e_expect_status 130
e2e_check_terminal
e2e_absent '\$<'
echo "PASS: Ctrl-C, Ctrl-\\, SIGTERM, SIGHUP and SIGABRT restore the terminal and leave no temporary file in $(basename "$program")"
