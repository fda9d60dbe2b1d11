# Shared steps of the end-to-end sessions: the real program in a tmux pane of
# 80 x 25 inside a plain shell, driven by send-keys and read by capture-pane.
# Each session script sources this file and calls e2e_start with the program path.

set -euo pipefail

E2E_SESSION="kov-e2e-$$-$RANDOM"
E2E_DIR=$(mktemp -d)
E2E_SOCKET="$E2E_DIR/tmux.sock"

e2e_tmux() { tmux -S "$E2E_SOCKET" "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# Ends the tmux server so that the next e2e_shell starts a fresh one. The
# socket goes too: a server still on its way out would otherwise take the
# next session's client and leave it with "server exited unexpectedly".
e2e_kill_server() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -f "$E2E_SOCKET"
}

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2 || true
  exit 1
}

e2e_screen() { e2e_tmux capture-pane -p -t "$E2E_SESSION"; }

# Starts a shell in an 80 x 25 pane, in a working folder of its own.
# E2E_TERM and E2E_LANG, when set, give the terminal type and the locale.
e2e_shell() {
  local cols=${1:-80} rows=${2:-25}
  mkdir -p "$E2E_DIR/work"
  e2e_tmux new-session -d -s "$E2E_SESSION" -x "$cols" -y "$rows" -c "$E2E_DIR/work" \
    "env -i PATH=\"$PATH\" HOME=\"$E2E_DIR\" HISTFILE=/dev/null TERM=${E2E_TERM:-xterm-256color} LANG=${E2E_LANG:-C.UTF-8} PS1='$ ' bash --norc --noprofile"
  e2e_tmux set-option -t "$E2E_SESSION" status off >/dev/null
  e2e_wait_for '\$' 10
}

# Runs the program in that shell; its exit code is printed as EXIT=n afterwards.
# KOVALEN_WRAPPER, when set, runs in front of it (a memory checker).
e2e_start() {
  e2e_shell "${2:-80}" "${3:-25}"
  e2e_tmux send-keys -t "$E2E_SESSION" "clear; ${KOVALEN_WRAPPER:-} '$1'; echo EXIT=\$?" Enter
}

# Waits until the screen holds the extended regular expression.
# KOVALEN_SLOW multiplies every timeout (a program under a memory checker).
e2e_wait_for() {
  local pattern=$1 timeout=$(( ${2:-10} * ${KOVALEN_SLOW:-1} ))
  local end=$((SECONDS + timeout))
  while [ $SECONDS -le $end ]; do
    if e2e_screen | grep -Eq -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  e2e_fail "timed out after ${timeout}s waiting for: $pattern"
}

# Sleeps SECS seconds, times KOVALEN_SLOW.
e2e_pause() { sleep "$(awk "BEGIN { print $1 * ${KOVALEN_SLOW:-1} }")"; }

# The screen does not hold the pattern (checked once).
e2e_absent() { if e2e_screen | grep -Eq -- "$1"; then e2e_fail "unexpected on screen: $1"; fi; }

e2e_keys() { e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }
e2e_type() { e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"; }

# Presses Enter until the main menu shows (every dialogue of the geometry
# command accepts its defaults with Enter).
e2e_enter_to_menu() {
  local i
  for i in $(seq 1 40); do
    if e2e_screen | grep -q "KOVALEN MENU"; then return 0; fi
    e2e_keys Enter
    e2e_pause 0.3
  done
  e2e_fail "the main menu did not come"
}

# At "Input Data or File?": reads the data file NAME from the working
# folder (F, the default path, NAME typed at the listing's prompt).
e2e_open_data_file() {
  e2e_keys f
  e2e_wait_for "Path\\?"
  e2e_keys Enter
  e2e_wait_for "Kovalen Data Input File ="
  e2e_type "$1"
  e2e_keys Enter
}

# After the program ended: the shell is usable again (cooked mode, echo on).
e2e_check_terminal() {
  e2e_keys "stty -a | tr ' ' '\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' '; echo STTY-DONE" Enter
  e2e_wait_for 'STTY-DONE$' 5
  local line
  line=$(e2e_screen | grep -E '^(-?icanon|-?echo) ' | tail -n 1)
  case "$line" in
    *-icanon*|*-echo*) e2e_fail "terminal left in raw mode: $line" ;;
    *icanon*echo*|*echo*icanon*) ;;
    *) e2e_fail "could not read the terminal modes: $line" ;;
  esac
  [ "$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{cursor_flag}')" = 1 ] || e2e_fail "cursor left hidden"
  [ "$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{alternate_on}')" = 0 ] || e2e_fail "alternate screen left on"
  [ "$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{keypad_cursor_flag}#{keypad_flag}')" = 00 ] ||
    e2e_fail "keypad-transmit mode left on"
}

# The process id of the program started in the pane's shell.
e2e_program_pid() {
  local shell
  shell=$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}')
  pgrep -P "$shell" | head -n 1
}

# Once the program has ended, its exit status as the shell saw it (for a
# program that was stopped and continued, or one that ended by SIGINT, which
# ends the rest of e2e_start's command list too).
e2e_expect_status() {
  local i
  for i in $(seq 1 100); do
    [ -z "$(e2e_program_pid)" ] && break
    sleep 0.1
  done
  e2e_keys 'echo EXIT=$?' Enter
  e2e_wait_for "^EXIT=$1\$" 10
}

# Hidden temporary files of a store or report left in the working folder.
e2e_no_temporaries() {
  local left
  left=$(find "$E2E_DIR/work" -name '.kovalen-*' | head -n 3)
  [ -z "$left" ] || e2e_fail "temporary files left behind: $left"
}

# F from the main menu, then $1 (s to store, o to report), the listing of
# the working folder, and the name $2 typed at the file prompt.
e2e_file_command() {
  e2e_keys f
  e2e_wait_for "FILES MENU"
  e2e_keys "$1"
  e2e_wait_for "Path\\?"
  e2e_keys Enter
  case $1 in
    s) e2e_wait_for "Kovalen Data Output File = NUL" ;;
    *) e2e_wait_for "Kovalen Output File = NUL" ;;
  esac
  e2e_type "$2"
  e2e_keys Enter
}

# C from the main menu, no current printout, the current plot; waits until
# the plot's text $1 (by default its "Position") stands on the screen, or
# not at all when $1 is empty (a picture tmux does not show).
e2e_current_plot() {
  e2e_keys c
  e2e_wait_for "CURRENT PRINTOUT" 20
  e2e_keys n
  e2e_wait_for "CURRENT PLOT"
  e2e_keys Enter
  if [ -n "${1-Position}" ]; then e2e_wait_for "${1-Position}" 10; fi
}

# A report's questions from the first page eject on: no page ejects, the
# current and pattern printouts answered with $1 and $2, the current
# printout's question awaited up to $3 seconds (20 unless given). Returns
# when the last answer is typed.
e2e_report_answers() {
  e2e_wait_for "Do You Want a Page Eject"
  e2e_keys n
  e2e_pause 0.3
  e2e_keys n
  e2e_wait_for "CURRENT PRINTOUT  \\(Y/N\\) > N" "${3:-20}"
  e2e_keys "$1"
  e2e_wait_for "PATTERN PRINTOUT  \\(Y/N\\) > N"
  e2e_keys "$2"
}

# F, O from the main menu: a report to NAME in the working folder, no page
# ejects, the current and pattern printouts answered with $2 and $3; back at
# the menu afterwards.
e2e_report() {
  e2e_file_command o "$1"
  e2e_report_answers "$2" "$3"
  e2e_wait_for "KOVALEN MENU" 20
}

# F, O from the main menu to the printer: PRN, the antenna name $1, the
# paper key, no page ejects, the current and pattern printouts answered with
# $2 and $3 (n unless given). Returns when the last answer is typed.
e2e_print_report() {
  e2e_file_command o prn
  e2e_wait_for "Enter Name for Antenna Data:"
  e2e_type "$1"
  e2e_keys Enter
  e2e_wait_for "Align paper, then press any key:"
  e2e_keys x
  e2e_report_answers "${2:-n}" "${3:-n}"
}

# Types each argument into the field edited next and presses Enter (an empty
# argument: Enter alone, keeping the value).
e2e_fields() {
  local v
  for v in "$@"; do
    e2e_pause 0.15
    [ -n "$v" ] && e2e_type "$v"
    e2e_keys Enter
  done
}

# L from the main menu: one load, edited to pulse $1, resistance $2 and
# reactance $3; back at the menu afterwards.
e2e_one_load() {
  e2e_keys l
  e2e_wait_for "NO. OF LOADS"
  e2e_fields 1
  e2e_wait_for "Load No. 1 Set"
  e2e_keys n
  e2e_fields "$1" "$2" "$3"
  e2e_wait_for "IS THIS DATA CORRECT"
  e2e_keys Enter
  e2e_wait_for "KOVALEN MENU"
}
