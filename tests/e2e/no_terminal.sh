#!/usr/bin/env bash
# Started without a terminal the program says so in one line and fails.
set -uo pipefail
program=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
"$program" </dev/null >/dev/null 2>"$err"
code=$?
[ "$code" -ne 0 ] || { echo "FAIL: exit code 0 without a terminal"; exit 1; }
[ "$(wc -l <"$err")" -eq 1 ] || { echo "FAIL: expected one line on stderr:"; cat "$err"; exit 1; }
grep -q "terminal" "$err" || { echo "FAIL: message does not say what is wrong:"; cat "$err"; exit 1; }
echo "PASS: $(cat "$err") (exit $code)"

# On a terminal whose type is unknown it says so, sends the terminal nothing,
# and fails.
out=$(TERM=nonexistent script -qec "'$program'" /dev/null </dev/null)
code=$?
[ "$code" -ne 0 ] || { echo "FAIL: exit code 0 on an unknown terminal"; exit 1; }
case "$out" in
  *"terminal type nonexistent is not known"*) ;;
  *) echo "FAIL: no clear message for an unknown terminal: $out"; exit 1 ;;
esac
case "$out" in *$'\033'*) echo "FAIL: escape sequences sent to an unknown terminal"; exit 1 ;; esac
echo "PASS: unknown terminal type refused (exit $code)"
