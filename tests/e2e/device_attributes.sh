#!/usr/bin/env bash
# The program asks the terminal whether it shows sixel graphics (ESC [ c)
# and waits a short time for the answer; a terminal that does is asked its
# text area's size, which the picture then fits. A terminal that never answers
# gets braille after the time-out; one that answers with sixel support in
# time gets sixels; an answer that comes late is not taken as keys, nor is
# one that comes in the middle of a field; keys typed while the program
# waits for the answer are kept.
source "$(dirname "$0")/lib.bash"
program=$1
proxy="$(cd "$(dirname "$0")" && pwd)/terminal_proxy.py"
log="$E2E_DIR/output.log"
events="$E2E_DIR/events"

# The program behind a terminal that answers as MODE says (see the proxy).
start_behind() {
  rm -f "$log" "$events"
  e2e_shell
  e2e_keys "clear; python3 '$proxy' $1 '$log' '$events' '$program'; echo EXIT=\$?" Enter
}

wait_for_event() {
  local end=$((SECONDS + 10 * ${KOVALEN_SLOW:-1}))
  until grep -qx "$1" "$events" 2>/dev/null; do
    [ $SECONDS -le $end ] || e2e_fail "the terminal proxy never saw: $1"
    sleep 0.1
  done
}

# The program's output holds a sixel image (a device control string) or not.
sent_sixel() { grep -q $'\x1bP' "$log"; }

# From the title to the current plot of the default problem.
to_current_plot() {
  e2e_enter_to_menu
  e2e_current_plot "$@"
}

leave_plot_and_quit() {
  e2e_keys Enter
  e2e_wait_for "KOVALEN MENU" 20
  e2e_keys q
  e2e_wait_for "EXIT=0" 10
  e2e_check_terminal
  e2e_kill_server
}

# A terminal that never answers: the title comes after the time-out, and
# the plot is drawn in braille.
start_behind never
e2e_wait_for "Press any key to continue" 10
wait_for_event query
e2e_keys x
to_current_plot
e2e_wait_for "⢸" 10
sent_sixel && e2e_fail "sixels sent to a terminal that never said it shows them"
leave_plot_and_quit

# An answer with sixel support in time: the plot is sent as sixels.
start_behind sixel
e2e_wait_for "Press any key to continue" 10
e2e_keys x
to_current_plot ""
end=$((SECONDS + 10 * ${KOVALEN_SLOW:-1}))
until sent_sixel; do
  [ $SECONDS -le $end ] || e2e_fail "no sixel image sent to a terminal that shows them"
  sleep 0.1
done
leave_plot_and_quit

# The picture fits the terminal's text area, 8 : 5 like the CGA screen:
# 484 x 302 on 484 x 329 pixels, told by the window size or by the text-area
# report; 480 x 300 on 80 x 25 cells of 6 x 12 pixels; 640 x 400 when
# nothing tells the size. The raster attributes of the image say its size.
for case in pixels:484x302 report:484x302 cells:480x300 sixel:640x400; do
  mode=${case%%:*} size=${case##*:}
  start_behind "$mode"
  e2e_wait_for "Press any key to continue" 10
  e2e_keys x
  to_current_plot ""
  end=$((SECONDS + 10 * ${KOVALEN_SLOW:-1}))
  until sent_sixel; do
    [ $SECONDS -le $end ] || e2e_fail "no sixel image sent in mode $mode"
    sleep 0.1
  done
  sleep 0.5
  grep -qa "\"1;1;${size%x*};${size#*x}" "$log" || e2e_fail "mode $mode: the picture is not $size: $(grep -ao '"1;1;[0-9]*;[0-9]*' "$log")"
  leave_plot_and_quit
done

# The same answer, 1.5 s late: the title stays until a key is pressed, and
# the first prompt has its own default, not the answer's characters.
start_behind late
e2e_wait_for "Press any key to continue" 10
wait_for_event answered
sleep 1
e2e_wait_for "Press any key to continue" 1
e2e_absent "Input Data or File"
e2e_keys x
e2e_wait_for "Input Data or File\\? \\(I/F\\)   I$" 10
e2e_keys Enter
e2e_wait_for "NUMBER OF WIRES (\\(<=[0-9]+\\) )?> 1"
# An answer that arrives while a field is read: not typed into it.
e2e_type $'\e[?62;4;22c'
sleep 0.5
e2e_keys Enter
e2e_wait_for "WIRE NO. 1" 10
e2e_absent "62;4|\\?6|\\^"
to_current_plot
e2e_wait_for "⢸" 10
sent_sixel && e2e_fail "a late answer chose sixels"
leave_plot_and_quit

# A key typed while the program waits for the answer is kept: it passes
# the title screen.
start_behind typeahead
wait_for_event query
e2e_wait_for "Input Data or File" 10
e2e_keys C-c
e2e_wait_for "EXIT=130" 10
e2e_check_terminal
echo "PASS: the device-attributes answer is taken in time, dropped when late, and keys typed meanwhile are kept in $(basename "$program")"
