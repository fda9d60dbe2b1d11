#!/usr/bin/env bash
# kovalen-batch against kovalen87 in an 80 x 25 terminal on the same stored
# dipole. The report that F, O writes (both printouts answered Y) is the
# batch program's default output, but for its line ends, the page ejects and
# the DATA NAME line. Then, with 300 typed as the frequency, the source data
# screen's voltage, current, impedance and power are the doubles of the
# batch sweep's 300 MHz CSV row in the screen's exponent form (rounded here
# independently, half up on the exact binary value).
# usage: sweep_matches_session.sh KOVALEN_BATCH KOVALEN87
source "$(dirname "$0")/../e2e/lib.bash"
batch=$1
program=$2
work="$E2E_DIR/work"
mkdir -p "$work"
cp "$(dirname "$0")/../fuzz/corpus/fuzz_data_file/default-dipole-87.dat" "$work/DIPOLE.DAT"

# The batch side: 21 rows, the 300 MHz one picked out.
csv=$(cd "$work" && "$batch" DIPOLE.DAT --sweep 290:310:21 --format csv) || e2e_fail "the sweep failed"
[ "$(printf '%s\n' "$csv" | tail -n +2 | wc -l)" -eq 21 ] || e2e_fail "the sweep does not give 21 rows"
row=$(printf '%s\n' "$csv" | grep '^300,') || e2e_fail "no row at exactly 300 MHz"
expected=$(python3 - "$row" <<'EOF'
import sys
from decimal import Decimal, ROUND_HALF_UP

def real12(x):
    """The program's exponent form in 12 columns: sign, d.ddd, E, sign, 4 digits."""
    x = Decimal(float(x))  # exact binary value
    sign = '-' if x < 0 else ' '
    x = abs(x)
    if x == 0:
        return sign + '0.000E+0000'
    e = x.adjusted()
    m = (x.scaleb(-e)).quantize(Decimal('0.001'), rounding=ROUND_HALF_UP)
    if m >= 10:
        e += 1
        m = (x.scaleb(-e)).quantize(Decimal('0.001'), rounding=ROUND_HALF_UP)
    return f"{sign}{m}E{'-' if e < 0 else '+'}{abs(e):04d}"

f = sys.argv[1].split(',')
v = f"({real12(f[3])} + J {real12(f[4])})"
i = f"({real12(f[5])} + J {real12(f[6])})"
z = f"({real12(f[7])} + J {real12(f[8])})"
print(f"PULSE {int(f[2]):4d}   VOLTAGE   = {v}Volts")
print(f"             CURRENT   = {i} Amps")
print(f"             IMPEDANCE = {z} Ohms")
print(f"             POWER     = {real12(f[12])} Watts")
EOF
)

# The interactive side: G, F reads the file, Enter through every screen,
# E with 300 typed, C.
e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_wait_for "Input Data or File"
e2e_open_data_file "DIPOLE.DAT"
e2e_wait_for "NUMBER OF WIRES"
e2e_enter_to_menu
e2e_report REPORT.TXT y y
[ -f "$work/REPORT.TXT" ] || e2e_fail "no report written"
plain() { tr -d '\r\f' | grep -v '^DATA NAME:  '; }
diff <(plain <"$work/REPORT.TXT") <(cd "$work" && "$batch" DIPOLE.DAT | plain) >&2 ||
  e2e_fail "the batch report differs from the one F, O writes"
e2e_keys e
e2e_wait_for "\\*\\*\\*\\* PROGRAM CONTROL \\*\\*\\*\\*"
e2e_wait_for "IS THIS DATA CORRECT"
e2e_keys n
sleep 0.3
e2e_type "300"
e2e_keys Enter
sleep 0.3
e2e_keys Enter  # the environment field: free space stays
e2e_wait_for "WAVELENGTH     =  9\\.99308191333333E-0001 METERS"
e2e_keys Enter
e2e_wait_for "KOVALEN MENU"
e2e_keys c
e2e_wait_for "CURRENT PRINTOUT  \\(Y/N\\) > N" 20
screen=$(e2e_screen)
while IFS= read -r line; do
  printf '%s\n' "$screen" | grep -qxF -- "$line" || {
    echo "expected on the screen: '$line'" >&2
    e2e_fail "the session's source data differ from the sweep's 300 MHz row"
  }
done <<<"$expected"
e2e_keys n
e2e_wait_for "CURRENT PLOT"
e2e_keys n
e2e_wait_for "KOVALEN MENU"
e2e_keys q
e2e_wait_for "EXIT=0" 10
echo "PASS: the batch report is the F, O report, and the sweep's 300 MHz row is what kovalen87 shows at 300 MHz"
