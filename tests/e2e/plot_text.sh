#!/usr/bin/env bash
# The plots in a text terminal: the lines in braille (in ASCII where the
# locale is not UTF-8) and every text of the plot written as characters, so
# that it reads as text at 80 x 25 and at 200 x 60. In a locale that is not
# UTF-8 the frames are the terminal's line-drawing characters and nothing
# is sent that such a terminal cannot show.
source "$(dirname "$0")/lib.bash"
program=$1

# The screen's texts: every horizontal run of ASCII, and every column read
# downwards, one per line, so that grep finds a vertical label as a word.
screen_texts() {
  e2e_screen | python3 -c '
import sys
rows = sys.stdin.read().split("\n")
width = max(len(r) for r in rows)
rows = [r.ljust(width) for r in rows]
for r in rows:
    print("".join(c if c.isascii() else "\n" for c in r))
for c in range(width):
    print("".join(r[c] if r[c].isascii() else "\n" for r in rows))
'
}

has_text() { grep -Eq -- "$1" <<<"$(screen_texts)" || e2e_fail "not readable as text: $1"; }

# The number in the text matched by the extended regular expression's first
# parenthesised part.
number_in() { sed -nE "s/.*$1.*/\\1/p" <<<"$(screen_texts)" | head -n 1; }

within() {  # value low high
  awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v != "" && v + 0 >= lo && v + 0 <= hi) }'
}

only_ascii() {
  if e2e_screen | LC_ALL=C grep -q $'[\x80-\xff]'; then e2e_fail "bytes beyond ASCII on a terminal that cannot show them"; fi
}

for size in 80x25 200x60; do
  e2e_start "$program" "${size%x*}" "${size#*x}"
  e2e_wait_for "Press any key to continue" 10
  e2e_keys x
  e2e_enter_to_menu
  e2e_keys c
  e2e_wait_for "CURRENT PRINTOUT" 20
  # The feed current of the centre-fed half-wave dipole, where its current
  # is largest: the plot's maximum is its magnitude.
  re=$(e2e_screen | sed -nE 's/.*CURRENT   = \( *([-0-9.E+]+) \+ J *([-0-9.E+]+)\).*/\1/p')
  im=$(e2e_screen | sed -nE 's/.*CURRENT   = \( *([-0-9.E+]+) \+ J *([-0-9.E+]+)\).*/\2/p')
  feed=$(awk -v a="$re" -v b="$im" 'BEGIN { print sqrt(a * a + b * b) }')
  e2e_keys n
  e2e_wait_for "CURRENT PLOT"
  e2e_keys Enter
  e2e_wait_for "Position" 10
  has_text "Relative Plot of Current Magnitude - Maximum current = +[0-9]\\.[0-9]+E-[0-9]+ Amps"
  has_text "^Amplitude$"
  has_text "Position"
  peak=$(number_in "Maximum current = +([0-9.E+-]+) Amps")
  within "$peak" "$(awk -v f="$feed" 'BEGIN { print f * 0.995 }')" "$(awk -v f="$feed" 'BEGIN { print f * 1.005 }')" ||
    e2e_fail "plot maximum $peak is not the feed current's magnitude $feed"
  e2e_wait_for "⢸" 5   # the frame's left side in braille
  e2e_keys Enter
  e2e_wait_for "KOVALEN MENU" 20
  e2e_keys p
  e2e_wait_for "IS THIS DATA CORRECT" 20
  e2e_keys Enter
  e2e_wait_for "PATTERN PLOT" 20
  e2e_keys Enter
  e2e_wait_for "Zenith Degrees" 10
  has_text "Plot of Horizontal-E and Vertical-E Patterns"
  has_text "Horizontal - solid : Max = [- ][0-9]\\.[0-9]+E[-+][0-9]+ dB"
  has_text "Vertical - dashed  : Max = [- ][0-9]\\.[0-9]+E[-+][0-9]+ dB"
  has_text "^Amplitude Ratio$"
  # The zenith angles of the cut, 0 to 360 degrees, at the two ends (in
  # either build's exponent form).
  has_text "^ 0\\.0+E\\+0+$"
  has_text "^ 3\\.60+E\\+0*2$"
  has_text "Zenith Degrees \\(Azimuth =  0\\.0+E\\+0+\\)"
  # A half-wave dipole's vertical field is strongest broadside, about
  # 2.15 dB over isotropic (its directivity, 1.64).
  gain=$(number_in "Vertical - dashed  : Max = +([-0-9.E+]+) dB")
  within "$gain" 2.0 2.3 || e2e_fail "the vertical maximum $gain dB is not a half-wave dipole's"
  e2e_keys Enter
  e2e_wait_for "KOVALEN MENU" 20
  e2e_keys q
  e2e_wait_for "EXIT=0" 10
  e2e_kill_server
done

# LANG=C: the title and menu frames in the line-drawing set (tmux marks its
# cells with SO in an escaped capture), the plot in ASCII.
E2E_LANG=C e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
only_ascii
e2e_tmux capture-pane -p -e -t "$E2E_SESSION" | grep -q $'\x0elq\\{18\\}k' || e2e_fail "the title frame is not drawn in line-drawing characters"
e2e_keys x
e2e_enter_to_menu
only_ascii
e2e_tmux capture-pane -p -e -t "$E2E_SESSION" | grep -q $'\x0elq\\{52\\}k' || e2e_fail "the menu frame is not drawn in line-drawing characters"
e2e_current_plot
only_ascii
has_text "Relative Plot of Current Magnitude - Maximum current = +[0-9]\\.[0-9]+E-[0-9]+ Amps"
has_text "(^| )Amplitude( |$)"
e2e_wait_for "^   \\+-{20}" 5   # the frame's top edge, from its corner
e2e_wait_for "^   \\|.*\\|$" 5
e2e_keys Enter
e2e_wait_for "KOVALEN MENU" 20
e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_check_terminal
echo "PASS: plot texts readable at 80 x 25 and 200 x 60, and LANG=C drawn in line-drawing characters and ASCII in $(basename "$program")"
