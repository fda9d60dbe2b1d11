#!/usr/bin/env python3
"""Start-up of kovalen-batch against nec2c (run as a black box): whole
processes on one pinned core, the programs alternating: each program's
version (it starts, reads its arguments, prints a line and ends: start-up
alone), and the smallest problem both read (a dipole of 3 segments), where
start-up is most of the run.

usage: startup.py BUILD_DIR [RUNS] [--core N]

Prints, for each command, the smallest and the median wall time of RUNS runs
(default 200) in milliseconds, and the load average beside them.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DECK = """CM dipole of 3 segments
CE
GW 1 3 0 0 -0.25 0 0 0.25 0.001
GE 0
FR 0 1 0 0 299.7924574 0
EX 0 1 2 0 1 0
XQ
EN
"""


def timed(command, cwd):
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    args = [a for a in sys.argv[1:]]
    core = None
    if "--core" in args:
        at = args.index("--core")
        core = int(args[at + 1])
        del args[at:at + 2]
    if not args:
        sys.exit(__doc__)
    batch = os.path.join(os.path.abspath(args[0]), "kovalen-batch")
    runs = int(args[1]) if len(args) > 1 else 200
    if core is None:
        core = sorted(os.sched_getaffinity(0))[-1]
    os.sched_setaffinity(0, {core})
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "tiny.nec"), "w") as f:
            f.write(DECK)
        commands = {"kovalen-batch --version": [batch, "--version"],
                    "kovalen-batch tiny.nec --format csv": [batch, "tiny.nec", "--format", "csv"]}
        if shutil.which("nec2c"):
            commands["nec2c -v"] = ["nec2c", "-v"]
            commands["nec2c -i tiny.nec -o tiny.out"] = ["nec2c", "-i", "tiny.nec", "-o", "tiny.out"]
        times = {name: [] for name in commands}
        for name, command in commands.items():  # warm the page cache
            timed(command, work)
        for _ in range(runs):
            for name, command in commands.items():
                times[name].append(timed(command, work))
    load = os.getloadavg()
    print(f"start-up, {runs} alternating runs pinned to core {core}; load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
    for name, t in times.items():
        print(f"  {name:40s} smallest {min(t) * 1e3:6.2f} ms   median {statistics.median(t) * 1e3:6.2f} ms")


if __name__ == "__main__":
    main()
