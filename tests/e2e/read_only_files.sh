#!/usr/bin/env bash
# Files a user may not write, in the real program run as a user without
# privilege (the user nobody when the test runs as root): a store (F, S) and
# a report (F, O) over files of mode 0444 are refused with "FILE IS
# READ-ONLY - NOT WRITTEN" and leave them as they were; the same store over
# a writable file replaces it. Skipped (exit 77) only when no unprivileged
# user can be taken.
source "$(dirname "$0")/lib.bash"
program=$1

skip() { echo "SKIP: $*"; exit 77; }
work="$E2E_DIR/work"
mkdir -p "$work"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || skip "no setpriv to leave root"
  id nobody >/dev/null 2>&1 || skip "no user nobody"
  run_as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  "${run_as[@]}" true 2>/dev/null || skip "setpriv cannot take the user nobody here"
  chmod 755 "$E2E_DIR"
  chown "$(id -u nobody):$(id -g nobody)" "$work"
fi
printf 'stored before\r\n' >"$work/keep.dat"
printf 'reported before\r\n' >"$work/KEEP.TXT"
printf 'old\r\n' >"$work/open.dat"
[ "$(id -u)" -eq 0 ] && chown "$(id -u nobody):$(id -g nobody)" "$work"/*
chmod 444 "$work/keep.dat" "$work/KEEP.TXT"

KOVALEN_WRAPPER="${run_as[*]} ${KOVALEN_WRAPPER:-}" e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_enter_to_menu

e2e_file_command s keep.dat
e2e_wait_for "FILE IS READ-ONLY - NOT WRITTEN  PRESS ANY KEY" 10
e2e_keys x
e2e_wait_for "KOVALEN MENU"

e2e_file_command o keep.txt
e2e_wait_for "FILE IS READ-ONLY - NOT WRITTEN  PRESS ANY KEY" 10
e2e_keys x
e2e_wait_for "KOVALEN MENU"

e2e_file_command s open.dat
e2e_wait_for "KOVALEN MENU" 10
e2e_absent "NOT WRITTEN"

e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_check_terminal
[ "$(cat "$work/keep.dat")" = $'stored before\r' ] || e2e_fail "the read-only data file was replaced"
[ "$(cat "$work/KEEP.TXT")" = $'reported before\r' ] || e2e_fail "the read-only report was replaced"
grep -q "^ *1 " "$work/open.dat" || e2e_fail "the writable data file was not replaced"
[ "$(stat -c %a "$work/keep.dat")" = 444 ] || e2e_fail "the read-only file's mode changed"
e2e_no_temporaries
user=$(id -un)
[ ${#run_as[@]} -gt 0 ] && user=nobody
echo "PASS: read-only files refused as $user in $(basename "$program")"
