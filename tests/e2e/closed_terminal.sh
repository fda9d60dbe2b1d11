#!/usr/bin/env bash
# A terminal that goes away without a hang-up signal reaching the program
# (the pseudo-terminal is not its controlling terminal, or SIGHUP is
# blocked): its reads fail for good, which the program takes as the end of
# its input; it ends with exit code 3 instead of reading for ever.
set -euo pipefail
program=$1

for how in not-controlling hangup-blocked; do
  python3 - "$program" "$how" <<'EOF'
import fcntl, os, select, signal, struct, sys, termios, time

program, how = sys.argv[1], sys.argv[2]
slow = int(os.environ.get("KOVALEN_SLOW", "1"))
master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
pid = os.fork()
if pid == 0:
    os.close(master)
    os.setsid()  # a session of its own: no controlling terminal yet
    if how == "hangup-blocked":
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGHUP})
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    os.close(slave)
    os.execve(program, [program], {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": os.environ["PATH"]})
os.close(slave)

def fail(text):
    os.kill(pid, signal.SIGKILL)
    sys.exit(f"FAIL ({how}): {text}")

seen = b""
end = time.monotonic() + 20 * slow
while b"Press any key" not in seen:
    if time.monotonic() > end:
        fail("the title screen did not come")
    ready, _, _ = select.select([master], [], [], 0.5)
    if ready:
        seen += os.read(master, 65536)
os.close(master)  # the terminal goes away

end = time.monotonic() + 30 * slow
while True:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        break
    if time.monotonic() > end:
        fail("still running 30 s after its terminal went away")
    time.sleep(0.1)
code = os.waitstatus_to_exitcode(status)
if code != 3:
    sys.exit(f"FAIL ({how}): exit code {code}, expected 3")
print(f"PASS ({how}): the program ended with exit code 3 when its terminal went away")
EOF
done
