#!/usr/bin/env bash
# kovalen-batch writing --out when Ctrl-C, SIGTERM or SIGHUP comes: the run
# ends as the signal ends it and its staged file goes with it; an older
# file of that name stays as it was. Under a file-size limit the write fails
# with "FILE TOO LARGE" and exit 1 (no SIGXFSZ death), leaving nothing.
# usage: signals_and_limits.sh KOVALEN_BATCH [KOVALEN87]
source "$(dirname "$0")/../e2e/lib.bash"
batch=$1
work="$E2E_DIR/work"
mkdir -p "$work"
# A 4 m wire of 161 segments (160 pulses): a few milliseconds a point.
printf '%s\r\n' "  1 160   -1" "161 1.0E-3 1 1" "0 0 0 0 0 4.0" "299.7924574" "1" "0" "A" "1" "80 1.0 0.0" >"$work/WIRE.DAT"
printf 'THE OLD TABLE\n' >"$work/OLD.CSV"

staged() { find "$work" -name '.kovalen-*' | head -n 1; }

for how in ctrl-c:130 TERM:143 HUP:129; do
  signal=${how%%:*} code=${how##*:}
  e2e_shell
  e2e_keys "clear; '$batch' WIRE.DAT --sweep 100:400:100000 --jobs 2 --format csv --out OLD.CSV" Enter
  for _ in $(seq 1 100); do [ -n "$(staged)" ] && break; sleep 0.1; done
  [ -n "$(staged)" ] || e2e_fail "no staged file to test with"
  sleep 0.5
  case $signal in
    ctrl-c) e2e_keys C-c ;;
    *) kill -s "$signal" "$(e2e_program_pid)" ;;
  esac
  e2e_expect_status "$code"
  e2e_no_temporaries
  [ "$(cat "$work/OLD.CSV")" = "THE OLD TABLE" ] || e2e_fail "the old file was changed after $signal"
  e2e_kill_server
done

# 64 KB allowed, some 17 MB asked: to a staged file and to standard output.
cd "$work"
code=0
(ulimit -f 64; exec "$batch" WIRE.DAT --sweep 100:400:100000 --jobs 2 --format csv --out OLD.CSV) 2>err.txt || code=$?
[ "$code" = 1 ] || e2e_fail "--out under a file-size limit: exit $code"
[ "$(cat err.txt)" = "kovalen-batch: OLD.CSV: FILE TOO LARGE" ] || e2e_fail "--out under a file-size limit: $(cat err.txt)"
[ "$(cat OLD.CSV)" = "THE OLD TABLE" ] || e2e_fail "the old file was changed under the limit"
e2e_no_temporaries
code=0
(ulimit -f 64; exec "$batch" WIRE.DAT --sweep 100:400:100000 --jobs 2 --format csv) >big.csv 2>err.txt || code=$?
[ "$code" = 1 ] || e2e_fail "standard output under a file-size limit: exit $code"
[ "$(cat err.txt)" = "kovalen-batch: standard output: FILE TOO LARGE" ] || e2e_fail "standard output: $(cat err.txt)"
echo "PASS: signals and file-size limits leave no staged file in kovalen-batch"
