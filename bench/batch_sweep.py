#!/usr/bin/env python3
"""A 101-point sweep of a 160-pulse problem with kovalen-batch on 1, 2, 4, 8
and all cores, against nec2c (run as a black box) with an FR card of 101
points on the same structure.

usage: batch_sweep.py BUILD_DIR [REPEATS]   (the build folder holding kovalen-batch)

The structure is that of compare_nec2c.py's straight wire: 161 segments of a
4 m wire of radius 1 mm, both ends free, so KOVALEN has 160 pulses. Both
programs read the same deck; kovalen-batch feeds the junction beside its
centre segment (pulse 80) and says so on standard error.

Each figure is the best of REPEATS whole-process runs (default 5): this
machine's clock and its neighbours vary, and the best run is the one least
disturbed. Per point is the whole run divided by 101; the speed-up on N
cores is the one-core time over the N-core time, with the target 0.7 x N.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_nec2c import WIRE_LENGTH, WIRE_SEGMENTS  # noqa: E402

POINTS = 101
START, STOP = 250.0, 350.0  # MHz: 1 MHz steps
RADIUS = 0.001
FEED_PULSE = (WIRE_SEGMENTS - 1) // 2


def deck():
    step = (STOP - START) / (POINTS - 1)
    return "\n".join([
        "CM straight wire, 161 segments, free space: a 101-point sweep",
        "CE",
        f"GW 1 {WIRE_SEGMENTS} 0 0 0 0 0 {WIRE_LENGTH} {RADIUS}",
        "GE 0",
        f"FR 0 {POINTS} 0 0 {START} {step}",
        f"EX 0 1 {(WIRE_SEGMENTS + 1) // 2} 0 1 0",
        "PT -1 0 0 0",
        "XQ",
        "EN",
    ]) + "\n"


def best_time(command, repeats, cwd):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - start)
    return best


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    batch = os.path.join(os.path.abspath(sys.argv[1]), "kovalen-batch")
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    cores = len(os.sched_getaffinity(0))
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "wire160.nec"), "w") as f:
            f.write(deck())
        sweep = [batch, "wire160.nec", "--sweep", f"{START:g}:{STOP:g}:{POINTS}", "--format", "csv"]
        run = subprocess.run(sweep, cwd=work, check=True, capture_output=True, text=True)
        rows = run.stdout.splitlines()
        assert len(rows) == POINTS + 1 and all(r.endswith(",") for r in rows[1:]), "the sweep did not solve every point"
        header = rows[0].split(",")
        assert all(r.split(",")[header.index("pulse")] == str(FEED_PULSE) for r in rows[1:]), run.stderr

        jobs = sorted({n for n in (1, 2, 4, 8) if n <= cores} | {cores})
        times = {n: best_time(sweep + ["--jobs", str(n)], repeats, work) for n in jobs}
        nec = None
        if shutil.which("nec2c"):
            nec = best_time(["nec2c", "-i", "wire160.nec", "-o", "wire160.out"], repeats, work)

    print(f"kovalen-batch: {POINTS}-point sweep, {WIRE_SEGMENTS - 1} pulses, best of {repeats} runs, {cores} cores")
    print(f"{'jobs':>5} {'whole run s':>12} {'per point ms':>13} {'speed-up':>9} {'target':>7}  met")
    for n in jobs:
        speedup = times[1] / times[n]
        target = 0.7 * n
        print(f"{n:5d} {times[n]:12.3f} {1000 * times[n] / POINTS:13.2f} {speedup:9.2f} {target:7.2f}  "
              f"{'yes' if speedup >= target else 'no'}")
    if nec is not None:
        print(f"nec2c: FR card of {POINTS} points, whole run {nec:.3f} s, per point {1000 * nec / POINTS:.2f} ms")
        print(f"  one core per point against nec2c: {nec / times[1]:.2f} x "
              f"({'at least as fast' if times[1] <= nec else 'slower'})")
        print(f"  all {cores} cores against nec2c's whole run: {nec / times[cores]:.1f} x (target 10 x)")
    else:
        print("nec2c is not installed (tools/deps.sh test installs it): no comparison")


if __name__ == "__main__":
    main()
