#!/usr/bin/env bash
# Writes the example antennas of examples/ by typing each one into the real
# kovalen87 in an 80 x 25 tmux pane and storing it with F, S, so that every
# file is exactly what the program itself writes. Run it again after a change
# to the data-file writer, then check the result with `git diff examples/`.
# Usage: tools/make_examples.sh [BUILD_DIR]   (default build/check)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "${1:-$root/build/check}" && pwd)/kovalen87
[ -x "$program" ] || { echo "no kovalen87 in ${1:-build/check}: build it first" >&2; exit 1; }
source "$root/tests/e2e/lib.bash"
out="$root/examples"

# One wire: segments, end 1 (x y z code), end 2 (x y z code), radius.
wire() {
  e2e_wait_for "^WIRE NO. $1$"
  e2e_wait_for "IS THIS DATA CORRECT"
  e2e_keys n
  shift
  e2e_fields "$@"
  e2e_wait_for "IS THIS DATA CORRECT"
  e2e_keys Enter
}

# Starts the program and answers the geometry question and the wire count.
begin() {
  e2e_kill_server
  e2e_start "$program"
  e2e_wait_for "Press any key to continue"
  e2e_keys x
  e2e_wait_for "Input Data or File"
  e2e_keys i
  e2e_wait_for "NUMBER OF WIRES"
  e2e_fields "$1"
}

# Accepts the listing, sets the frequency (and the ground plane when the
# environment is still free space and $2 is g), keeps no loads and puts the
# 1 V source on pulse $3; then stores the problem as $4 and quits.
finish() {
  e2e_wait_for "THIS GEOMETRY OK"
  e2e_keys Enter
  e2e_wait_for "PROGRAM CONTROL"
  # Wires too long for the default wavelength of 1 m are told doubtful first.
  e2e_wait_for "IS THIS DATA CORRECT|RESULTS DOUBTFUL  PRESS ANY KEY"
  if e2e_screen | grep -q "RESULTS DOUBTFUL  PRESS ANY KEY"; then
    e2e_keys x
    e2e_wait_for "IS THIS DATA CORRECT"
  fi
  if [ -n "$1" ]; then
    e2e_keys n
    e2e_fields "$1"
    if ! e2e_screen | grep -q "ENVIRONMENT HAS A z=0"; then
      e2e_pause 0.15
      e2e_keys "${2:-f}"
    fi
    e2e_wait_for "IS THIS DATA CORRECT"
  fi
  e2e_keys Enter
  e2e_wait_for "NO. OF LOADS"
  e2e_fields ""
  e2e_wait_for "SOURCE MENU" 20
  e2e_keys a
  e2e_wait_for "NO. OF EXCITATIONS"
  e2e_fields 1
  e2e_wait_for "Excitation No. 1 Set"
  e2e_keys n
  e2e_fields "$3" 1 0
  e2e_wait_for "IS THIS DATA CORRECT"
  e2e_keys Enter
  e2e_wait_for "KOVALEN MENU"
  e2e_file_command s "$4"
  e2e_wait_for "KOVALEN MENU"
  e2e_keys q
  e2e_wait_for "EXIT=0"
  cp "$E2E_DIR/work/$4" "$out/$4"
  echo "wrote examples/$4"
}

mkdir -p "$out"

# The program's own default: a half-wave dipole at a wavelength of 1 m.
begin 1
wire 1 8 0 0 0 1 0 0 0.5 1 0.001
finish "" "" 4 dipole.dat

# The lower half of that dipole standing on a ground plane.
begin 1
wire 1 4 0 0 0 0 0 0 0.25 1 0.001
finish "" "" 1 monopole.dat

# An inverted L for 7.1 MHz: 6 m up from the ground, 4.5 m across.
begin 2
wire 1 6 0 0 0 0 0 0 6 1 0.001
wire 2 5 0 0 6 1 4.5 0 6 2 0.001
finish 7.1 g 1 invert-l.dat

# A three-element Yagi for 145 MHz in free space, beaming along +x:
# reflector 1.024 m, driven element 0.98 m fed at its centre, director 0.91 m.
begin 3
wire 1 10 0 -0.512 0 1 0 0.512 0 1 0.003
wire 2 10 0.414 -0.49 0 2 0.414 0.49 0 2 0.003
wire 3 10 0.724 -0.455 0 3 0.724 0.455 0 3 0.003
finish 145 f 14 yagi.dat

# A square loop for 145 MHz, 0.56 m a side, standing in the x-z plane and fed
# at the middle of its lower side.
begin 4
wire 1 6 -0.28 0 0 1 0.28 0 0 1 0.001
wire 2 6 0.28 0 0 1 0.28 0 0.56 2 0.001
wire 3 6 0.28 0 0.56 2 -0.28 0 0.56 3 0.001
wire 4 6 -0.28 0 0.56 3 -0.28 0 0 1 0.001
finish 145 f 3 loop.dat

# A ground plane for 145 MHz: a 0.48 m radiator over four 0.52 m radials
# drooping 45 degrees, all joined at the origin, fed at the radiator's base.
begin 5
wire 1 6 0 0 0 1 0.3677 0 -0.3677 1 0.001
wire 2 6 0 0 0 1 0 0.3677 -0.3677 2 0.001
wire 3 6 0 0 0 1 -0.3677 0 -0.3677 3 0.001
wire 4 6 0 0 0 1 0 -0.3677 -0.3677 4 0.001
wire 5 6 0 0 0 1 0 0 0.48 5 0.001
finish 145 f 24 gndplane.dat
