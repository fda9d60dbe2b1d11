#!/usr/bin/env bash
# PRN through a fake spooler on PATH, in the real program:
# - an lp that lists its descriptors: it holds its standard input, output and
#   error and nothing of the program's (no terminal, no temporary file);
# - an lp that sleeps for ever without reading: "Printing..." stands on row
#   24 meanwhile, and after the spooler's patience of 30 s the program ends
#   that process and says "REPORT NOT PRINTED - PRINTER DID NOT ANSWER";
#   the menu comes back.
source "$(dirname "$0")/lib.bash"
program=$1
bin="$E2E_DIR/bin"
mkdir -p "$bin"
install_lp() {
  printf '#!/bin/sh\n%s\n' "$1" >"$bin/lp"
  chmod 755 "$bin/lp"
}

install_lp "/bin/cat > /dev/null
exec /bin/ls -l /proc/self/fd > '$E2E_DIR/fds'"
PATH="$bin:$PATH" e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_enter_to_menu

e2e_print_report Dipole
e2e_wait_for "KOVALEN MENU" 20
e2e_absent "NOT PRINTED"
[ -f "$E2E_DIR/fds" ] || e2e_fail "the spooler did not run"
inherited=$(grep -- ' -> ' "$E2E_DIR/fds" | grep -vE -- '-> /proc/[0-9]+/fd$' | sed -E 's/.* ([0-9]+) -> .*/\1/' | tr '\n' ' ')
[ "$inherited" = "0 1 2 " ] || { cat "$E2E_DIR/fds" >&2; e2e_fail "the spooler inherited descriptors $inherited"; }

install_lp "echo \$\$ > '$E2E_DIR/pid'
exec /bin/sleep 300"
e2e_print_report Dipole
e2e_wait_for "Printing\\.\\.\\." 10
started=$SECONDS
e2e_wait_for "REPORT NOT PRINTED - PRINTER DID NOT ANSWER  PRESS ANY KEY" 45
waited=$((SECONDS - started))
[ "$waited" -ge 25 ] || e2e_fail "the spooler was given up after ${waited}s, not its patience"
pid=$(cat "$E2E_DIR/pid")
! kill -0 "$pid" 2>/dev/null || e2e_fail "the spooler $pid still runs"
e2e_keys x
e2e_wait_for "KOVALEN MENU" 10

e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_check_terminal
echo "PASS: the spooler holds 0 1 2 only; a silent one is ended after ${waited}s in $(basename "$program")"
