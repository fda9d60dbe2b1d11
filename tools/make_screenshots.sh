#!/usr/bin/env bash
# Takes the README's two pictures of the sixel plots from the real program:
# kovalen87 in `xterm -ti vt340` (a terminal that shows sixel graphics) under
# a private Xvfb display, driven with xdotool and captured with ImageMagick's
# import. Needs xvfb, xterm, xdotool, imagemagick and fonts-dejavu-core
# (tools/deps.sh pictures installs them).
# Usage: tools/make_screenshots.sh [BUILD_DIR]   (default build/check)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "${1:-$root/build/check}" && pwd)/kovalen87
[ -x "$program" ] || { echo "no kovalen87 in ${1:-build/check}: build it first" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display number that no X server holds.
display=70
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

cp "$root"/examples/*.dat "$work/"
# A 12-point font gives 80 x 25 cells room for the 640 x 400 sixel picture.
(cd "$work" && exec xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 12 -geometry 80x25+0+0 \
  -xrm 'XTerm*numColorRegisters: 256' -e "$program") &
pids+=($!)
window=
for i in $(seq 1 50); do
  window=$(xdotool search --class xterm 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "xterm did not come up" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1

keys() { xdotool type --delay 60 -- "$1"; sleep "${2:-0.5}"; }
enter() { xdotool key Return; sleep "${1:-0.5}"; }
shot() {  # the terminal window as a person sees it
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH|HEIGHT/ { v[$1] = $2 } END { print v["WIDTH"] "x" v["HEIGHT"] }')
  import -window root -crop "$geometry+0+0" +repage "$work/shot.png"
  convert "$work/shot.png" -strip "PNG8:$root/docs/$1"
  echo "wrote docs/$1"
}

mkdir -p "$root/docs"
keys x 1                      # the title
keys f                        # geometry from a file, in the working folder
enter
keys yagi.dat
enter
for i in $(seq 1 10); do enter 0.4; done   # every dialogue with its defaults
keys c 2                      # the source data
keys n 1                      # no current table
enter 2                       # the current plot
shot yagi-current-plot.png
keys x 1
keys p 1
enter 3                       # zenith 0 to 360 at azimuth 0, then the plot
enter 2
shot yagi-pattern-plot.png
keys x 1
keys q 1
