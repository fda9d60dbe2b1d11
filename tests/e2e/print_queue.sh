#!/usr/bin/env bash
# PRN through a real print queue: a private cupsd of the test's own (scratch
# ServerRoot, a free loopback port, no system service) with a cups-pdf queue
# as its default. The same report goes to a disk file and to PRN; the PDF that
# comes out must hold the file report's banner, source data and pattern lines.
# Then the queue is stopped and set to refuse jobs: the spooler's own message
# stands on row 24 and no job or PDF appears. The private cupsd is stopped and
# its folder removed at the end, pass or fail.
#
# cups-pdf runs only as root and reads its settings from the system's CUPS
# folder (one file per queue, named after the queue); the test writes that
# file for its uniquely named queue and removes it again. Without root, cupsd
# or cups-pdf the test is skipped (exit 77).
source "$(dirname "$0")/lib.bash"
program=$1
work="$E2E_DIR/work"

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "cups-pdf prints only as root"
cupsd=$(command -v cupsd || true)
[ -n "$cupsd" ] || cupsd=/usr/sbin/cupsd
[ -x "$cupsd" ] || skip "no cupsd (tools/deps.sh test installs cups)"
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "no cups-pdf backend (printer-driver-cups-pdf)"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
[ -f "$ppd" ] || skip "no cups-pdf PPD"
for tool in lp lpadmin lpstat cupsdisable cupsreject pdftotext python3; do
  command -v "$tool" >/dev/null || skip "no $tool"
done

# The scratch ServerRoot. Filters run as CUPS's own user, so the folders must
# be reachable by it.
cups=$(mktemp -d)
chmod 755 "$cups"
queue="kovalen-test-$$-$RANDOM"
pdfconf="/etc/cups/cups-pdf-$queue.conf"
cupsd_pid=
stop_cups() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -f "$pdfconf"
  rm -rf "$cups"
  e2e_cleanup
}
trap stop_cups EXIT

mkdir -p "$cups"/{etc,spool/tmp,cache,state,log,pdf,pdfspool,gstmp}
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

write_config() {
  cat >"$cups/etc/cupsd.conf" <<EOF
Listen 127.0.0.1:$1
LogLevel info
WebInterface No
Browsing Off
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
SystemGroup root
EOF
}

# A port found free may be taken before cupsd binds it: try a few.
started=0
for attempt in 1 2 3 4 5; do
  port=$(free_port)
  write_config "$port"
  "$cupsd" -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" </dev/null >"$cups/log/cupsd.out" 2>&1 &
  cupsd_pid=$!
  export CUPS_SERVER="127.0.0.1:$port"
  for i in $(seq 1 50); do
    if lpstat -r 2>/dev/null | grep -q "scheduler is running"; then started=1; break; fi
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ $started = 1 ] && break
  kill "$cupsd_pid" 2>/dev/null || true
  wait "$cupsd_pid" 2>/dev/null || true
  cupsd_pid=
done
[ $started = 1 ] || { cat "$cups/log/cupsd.out" "$cups/log/error_log" 2>/dev/null; e2e_fail "the private cupsd did not start"; }

# cups-pdf writes its PDF, its spool and its log into the scratch folder.
cat >"$pdfconf" <<EOF
Out $cups/pdf
AnonDirName $cups/pdf
Spool $cups/pdfspool
GSTmp $cups/gstmp
Log $cups/log
UserUMask 0022
EOF
# The cairo renderer keeps the text of the PDF extractable.
lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" -o pdftops-renderer-default=pdftocairo 2>/dev/null
lpadmin -d "$queue"
lpstat -d | grep -qF "$queue" || e2e_fail "the test queue is not the private server's default"

# The session: the default dipole, a report to a file, then the same to PRN.
KOVALEN_WRAPPER="env CUPS_SERVER=$CUPS_SERVER ${KOVALEN_WRAPPER:-}" e2e_start "$program"
e2e_wait_for "Press any key to continue" 10
e2e_keys x
e2e_enter_to_menu
e2e_report report.txt y y
[ -f "$work/REPORT.TXT" ] || e2e_fail "no report file written"

e2e_print_report "Dipole on the private queue" y y
e2e_wait_for "KOVALEN MENU" 20
e2e_absent "NOT PRINTED"

# Wait for the job to complete and its PDF to appear.
pdf=
for i in $(seq 1 $((600 * ${KOVALEN_SLOW:-1}))); do
  pdf=$(find "$cups/pdf" -name '*.pdf' -size +0 | head -n 1)
  if [ -n "$pdf" ] && lpstat -W completed -o "$queue" | grep -q "^$queue-"; then break; fi
  pdf=
  sleep 0.1
done
[ -n "$pdf" ] || { tail -n 20 "$cups/log/error_log" >&2; e2e_fail "no PDF came out of the queue"; }
squeeze() { tr -d '\r\f' | sed -E 's/[[:space:]]+/ /g; s/^ //; s/ $//'; }
pdftotext -layout "$pdf" - | squeeze >"$cups/pdf.txt"
grep -qxF "DATA NAME: Dipole on the private queue" "$cups/pdf.txt" || e2e_fail "the antenna name is not in the PDF"
# Every line of the banner, the source data and the pattern table of the
# file report stands in the PDF (blanks squeezed: the PDF's layout spaces
# them its own way).
report_lines() {
  awk '
    NR <= 3 { print; next }
    /\*\*\*\*  SOURCE DATA \*\*\*\*/ { part = "source" }
    /CURRENT DATA/ { part = "" }
    /RADIATION PATTERN/ { part = "pattern" }
    part != "" && /[^[:space:]]/ { print }
  ' "$work/REPORT.TXT" | squeeze
}
count=0
while IFS= read -r line; do
  grep -qxF -- "$line" "$cups/pdf.txt" || e2e_fail "the PDF lacks the report line: $line"
  count=$((count + 1))
done < <(report_lines)
# Banner 3, source data 6, pattern settings and heads about 6, 37 rows.
[ "$count" -ge 45 ] || e2e_fail "only $count report lines were compared"
jobs_before=$(lpstat -W all -o "$queue" | wc -l)

# A stopped queue that refuses jobs: the spooler's message on row 24, and
# nothing is queued or printed.
cupsdisable "$queue"
cupsreject -r "taken down by the test" "$queue"
e2e_print_report "Dipole on a stopped queue" y y
e2e_wait_for "NOT PRINTED - " 20
row24=$(e2e_screen | sed -n 24p)
case "$row24" in
  *"NOT PRINTED - SPOOLER: LP: DESTINATION"*) ;;
  *) e2e_fail "row 24 does not give the spooler's message: $row24" ;;
esac
e2e_keys x
e2e_wait_for "KOVALEN MENU" 20
[ "$(lpstat -W all -o "$queue" | wc -l)" -eq "$jobs_before" ] || e2e_fail "a job was queued on the stopped queue"
[ "$(find "$cups/pdf" -name '*.pdf' | wc -l)" -eq 1 ] || e2e_fail "a PDF came out of the stopped queue"

e2e_keys q
e2e_wait_for "EXIT=0" 10
e2e_check_terminal
echo "PASS: $count report lines printed through a private CUPS queue; a stopped queue refused in $(basename "$program")"
