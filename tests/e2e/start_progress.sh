#!/usr/bin/env bash
# ./start in a fresh copy of the source tree says what it does while it
# builds and shows the build's progress (the steps done of all, and the
# percentage) long before the build is done; it is stopped there.
# usage: start_progress.sh PROGRAM: ./start for kovalen87, ./start compact
# for kovalen (the program itself is not used: ./start builds its own)
source "$(dirname "$0")/lib.bash"
case $(basename "$1") in
  kovalen87) program=kovalen87 argument= ;;
  *) program=kovalen argument=compact ;;
esac
root=$(cd "$(dirname "$0")/../.." && pwd)
tree="$E2E_DIR/tree"
mkdir -p "$tree"
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
e2e_shell 80 25
# Two build jobs: the test stops the build after its first steps anyway.
e2e_keys "clear; CMAKE_BUILD_PARALLEL_LEVEL=2 '$tree/start' $argument; echo EXIT=\$?" Enter
e2e_wait_for "Checking the Debian packages KOVALEN needs" 30
e2e_wait_for "Configuring the release build in build/release" 60
e2e_wait_for "Building $program \\(a minute or two the first time" 120
e2e_wait_for '\[[0-9]+/[0-9]+ +[0-9]+%\]' 120
# Ctrl-C stops the build and the command line; the shell's prompt comes back.
e2e_keys C-c
e2e_wait_for '^\$ ?$' 60
echo "PASS: ./start tells what it does and shows the build's progress"
