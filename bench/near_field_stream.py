#!/usr/bin/env python3
"""A near-field table of a million points with kovalen-batch: its time and
its peak memory on 1 core and on all of them, and nec2c's time for the same
grid (one NE card of 100 x 100 x 100 points on the same dipole).

usage: near_field_stream.py BUILD_DIR [REPEATS] [--core N]   (the build folder holding kovalen-batch)

The dipole is the default problem's: a vertical half-wave wire of 8
segments at 299.7924574 MHz, fed at its centre; the grid is a 2 m cube
around it in steps of 2 cm, written to a CSV file. The table streams, so
the peak memory (the largest resident set of the process) should not grow
with the grid; a run of a thousandth of the points shows what it starts
from. Each time is the smallest and the median of REPEATS whole-process runs
(default 3), the one-core runs and nec2c's pinned to core N (default 0) and
alternating, with the load average beside them.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GRID = "-1:0.02:100,-1:0.02:100,-0.75:0.02:100"
SMALL = "-1:0.2:10,-1:0.2:10,-0.75:0.2:10"
DECK = """CM the default dipole with one NE card of 100 x 100 x 100 points
CE
GW 1 8 0 0 0 0 0 0.5 0.001
GE 0
FR 0 1 0 0 299.7924574 0
EX 0 1 4 0 1 0
NE 0 100 100 100 -1 -1 -0.75 0.02 0.02 0.02
EN
"""


def run(args, cwd):
    """Wall seconds and peak resident memory (MB) of one whole process, measured
    from a process of its own so that the peak is that run's alone."""
    probe = subprocess.run([sys.executable, "-c", (
        "import resource, subprocess, time\n"
        "t = time.perf_counter()\n"
        f"subprocess.run({args!r}, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
        "print(time.perf_counter() - t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024)")],
        cwd=cwd, check=True, capture_output=True, text=True).stdout.split()
    return float(probe[0]), float(probe[1])


def main():
    args = sys.argv[1:]
    core = "0"
    if "--core" in args:
        at = args.index("--core")
        core = args[at + 1]
        del args[at:at + 2]
    if not args:
        print(__doc__)
        return 2
    batch = os.path.join(os.path.abspath(args[0]), "kovalen-batch")
    repeats = int(args[1]) if len(args) > 1 else 3
    pin = ["taskset", "-c", core] if shutil.which("taskset") else []
    cores = str(os.cpu_count())
    table = lambda grid, jobs: [batch, "DIPOLE.DAT", "--table", "near", "--near-e", grid, "--format", "csv",
                                "--jobs", jobs, "--out", "near.csv"]
    runs = {"kovalen-batch, 1000 points, 1 core": (pin + table(SMALL, "1"), []),
            "kovalen-batch, 10^6 points, 1 core": (pin + table(GRID, "1"), []),
            "nec2c, 10^6 points (one NE card), 1 core": (pin + ["nec2c", "-i", "grid.nec", "-o", "grid.out"], []),
            f"kovalen-batch, 10^6 points, {cores} cores": (table(GRID, cores), [])}
    if not shutil.which("nec2c"):
        del runs["nec2c, 10^6 points (one NE card), 1 core"]
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(ROOT, "examples", "dipole.dat"), os.path.join(work, "DIPOLE.DAT"))
        with open(os.path.join(work, "grid.nec"), "w") as f:
            f.write(DECK)
        # The programs alternate, run after run, on the same pinned core.
        for _ in range(repeats):
            for command, results in runs.values():
                results.append(run(command, work))
        load = os.getloadavg()[0]
    print(f"load average {load:.1f} on {cores} cores; {repeats} runs each, alternating; one core: core {core}")
    print("| run | smallest (s) | median (s) | peak memory (MB) |")
    print("|---|---:|---:|---:|")
    for label, (_, results) in runs.items():
        seconds = [r[0] for r in results]
        print(f"| {label} | {min(seconds):.2f} | {statistics.median(seconds):.2f} | {max(r[1] for r in results):.0f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
