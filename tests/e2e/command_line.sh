#!/usr/bin/env bash
# The program's command line: --version and --help (or -h) answer on
# standard output and exit 0 without taking the terminal; anything else is
# refused on standard error with exit 2; a help that cannot be written says
# so and exits 1. Without arguments the full-screen program starts.
source "$(dirname "$0")/lib.bash"
program=$1
name=$(basename "$program")
cd "$E2E_DIR"

expect() {  # exit code, expected standard output (a regular expression), expected standard error, arguments...
  local code=$1 out=$2 err=$3
  shift 3
  local got=0
  "$program" "$@" </dev/null >out.txt 2>err.txt || got=$?
  [ "$got" = "$code" ] || e2e_fail "$name $*: exit $got, not $code ($(head -c 200 err.txt))"
  grep -Eq -- "$out" out.txt || [ -z "$out" ] || e2e_fail "$name $*: standard output: $(head -c 300 out.txt)"
  [ -n "$out" ] || [ ! -s out.txt ] || e2e_fail "$name $*: standard output: $(head -c 300 out.txt)"
  [ "$(cat err.txt)" = "$err" ] || e2e_fail "$name $*: standard error: $(cat err.txt)"
}
hint="Try '$name --help' for more information."
expect 0 "^$name \\(KOVALEN\\) [0-9]+\\.[0-9]+\\.[0-9]+\$" "" --version
[ "$(wc -l <out.txt)" = 1 ] || e2e_fail "--version wrote more than one line"
for help in --help -h; do
  expect 0 "^Usage: $name \\[--help \\| --version\\]" "" "$help"
  grep -q "man $name" out.txt || e2e_fail "$help does not name the manual page"
  grep -q "kovalen-batch" out.txt || e2e_fail "$help does not name kovalen-batch"
done
expect 2 "" "$name: unknown option '--frobnicate'"$'\n'"$hint" --frobnicate
expect 2 "" "$name: unknown option '-x'"$'\n'"$hint" -x
expect 2 "" "$name: no argument is taken, not 'DIPOLE.DAT' (a data file is read with the G command)"$'\n'"$hint" DIPOLE.DAT
expect 2 "" "$name: '--version' takes nothing after it"$'\n'"$hint" --version x
code=0
"$program" --help >/dev/full 2>err.txt || code=$?
[ "$code" = 1 ] || e2e_fail "--help to a full disk: exit $code"
[ "$(cat err.txt)" = "$name: standard output: DISK FULL" ] || e2e_fail "--help to a full disk: $(cat err.txt)"

# No argument: the title screen in the terminal.
e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys C-c
echo "PASS: $name's --version, --help and refused arguments"
