#!/usr/bin/env bash
# Under a file-size limit (ulimit -f 2: 2048 bytes) a store or a report
# larger than the limit is refused with its reason, the file that was there
# stays as it was, no hidden temporary file is left, and the program goes
# on with the problem it has.
source "$(dirname "$0")/lib.bash"
program=$1

e2e_shell
work="$E2E_DIR/work"
# Sixteen parallel half-wave wires, two segments each: a data file of about
# 2.4 kB, more than the limit.
{
  printf ' 16  16   48\r\n'
  for w in $(seq 1 16); do
    printf '  2  1.00000E-0003 %14d %14d\r\n' "$w" "$w"
    printf ' %d.00000E+0000  0.00000E+0000  0.00000E+0000  %d.00000E+0000  0.00000E+0000  5.00000E-0001\r\n' "$w" "$w"
  done
  printf ' 2.99792457400000E+0002\r\n1\r\n0\r\nA\r\n1\r\n8  1.00000000000000E+0000  0.00000000000000E+0000\r\n'
} >"$work/WIRES.DAT"
[ "$(wc -c <"$work/WIRES.DAT")" -gt 2048 ] || e2e_fail "the test's data file is not larger than the limit"
printf 'THE OLD FILE\r\n' >"$work/OLD.DAT"
printf 'THE OLD REPORT\r\n' >"$work/OLD.TXT"

e2e_keys "ulimit -f 2; clear; '$program'; echo EXIT=\$?" Enter
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_wait_for "Input Data or File"
e2e_open_data_file WIRES.DAT
e2e_wait_for "NUMBER OF WIRES (\\(<=[0-9]+\\) )?> 16" 10
e2e_enter_to_menu

# The store over an existing file.
e2e_file_command s OLD.DAT
e2e_wait_for "DATA FILE NOT WRITTEN - FILE TOO LARGE" 20
[ "$(cat "$work/OLD.DAT")" = $'THE OLD FILE\r' ] || e2e_fail "the old data file was changed"
e2e_no_temporaries
e2e_keys Enter
e2e_wait_for "KOVALEN MENU" 10

# The report over an existing file, with the pattern printout.
e2e_file_command o OLD.TXT
e2e_report_answers y y 30
e2e_wait_for "REPORT NOT WRITTEN - FILE TOO LARGE" 30
[ "$(cat "$work/OLD.TXT")" = $'THE OLD REPORT\r' ] || e2e_fail "the old report was changed"
e2e_no_temporaries
e2e_keys Enter
e2e_wait_for "KOVALEN MENU" 10

# The problem is still there: its source data can be shown.
e2e_keys c
e2e_wait_for "SOURCE DATA" 20
e2e_wait_for "PULSE +8 " 5
e2e_keys n
e2e_wait_for "CURRENT PLOT"
e2e_keys n
e2e_wait_for "KOVALEN MENU" 20
e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_check_terminal
echo "PASS: a store and a report beyond the file-size limit are refused and nothing is lost in $(basename "$program")"
