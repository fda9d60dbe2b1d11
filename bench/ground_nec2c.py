#!/usr/bin/env python3
"""A vertical with radials over the Sommerfeld-Norton ground, kovalen-batch
against nec2c (run as a black box), whole processes.

usage: ground_nec2c.py BUILD_DIR [--core N] [--repeats R]

The structure: a vertical of 10.7 m (32 segments) whose base, 2 m up, joins
16 horizontal radials of 10 m (8 segments each), radius 1 mm, at 7 MHz over
13, 0.005 S/m: 160 segments in nec2c (GN 2), 160 pulses in KOVALEN (the same
deck with GN 1, run with --ground sommerfeld:13,0.005, since the deck reader
takes no GN 2 card yet).

1. One point on one core: both programs pinned to the same core (taskset),
   run alternately REPEATS times; the smallest and the median time of each
   and their ratios. KOVALEN's time includes its tables' set-up.
2. A 101-point sweep (6.5 to 7.5 MHz): kovalen-batch on all cores against
   nec2c's FR card of 101 points (nec2c has one thread), alternately.
The load average is printed before and after, as the machine is shared.
"""
import argparse
import math
import os
import statistics
import subprocess
import tempfile
import time

FREQUENCY = 7.0


def deck(ground, points=1):
    lines = ["CM vertical with 16 radials over the Sommerfeld-Norton ground", "CE",
             "GW 1 32 0 0 2 0 0 12.7 0.001"]
    for i in range(16):
        a = 2 * math.pi * i / 16
        lines.append(f"GW {i + 2} 8 0 0 2 {10 * math.cos(a):.6f} {10 * math.sin(a):.6f} 2 0.001")
    lines += ["GE 0", ground]
    lines.append(f"FR 0 1 0 0 {FREQUENCY} 0" if points == 1 else f"FR 0 {points} 0 0 6.5 {1.0 / (points - 1)}")
    lines += ["EX 0 1 1 0 1.0 0", "PT -1 0 0 0", "XQ", "EN"]
    return "\n".join(lines) + "\n"


def timed(command, cwd):
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def alternate(commands, repeats, cwd):
    times = {name: [] for name in commands}
    for _ in range(repeats):
        for name, command in commands.items():
            times[name].append(timed(command, cwd))
    return times


def report(title, times, target):
    print(title)
    for name, t in times.items():
        print(f"  {name:10s} smallest {min(t) * 1e3:8.1f} ms   median {statistics.median(t) * 1e3:8.1f} ms")
    k, n = times["kovalen"], times["nec2c"]
    print(f"  nec2c / kovalen: smallest {min(n) / min(k):.2f}, median {statistics.median(n) / statistics.median(k):.2f}"
          f" (target at least {target})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--repeats", type=int, default=11)
    args = parser.parse_args()
    program = os.path.abspath(os.path.join(args.build, "kovalen-batch"))
    print("load average before:", " ".join(f"{x:.2f}" for x in os.getloadavg()), f"({os.cpu_count()} cores)")
    with tempfile.TemporaryDirectory() as work:
        for name, text in (("nec.nec", deck("GN 2 0 0 0 13 0.005")), ("own.nec", deck("GN 1")),
                           ("nec101.nec", deck("GN 2 0 0 0 13 0.005", 101)), ("own101.nec", deck("GN 1", 101))):
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        ground = ["--ground", "sommerfeld:13,0.005"]
        pin = ["taskset", "-c", str(args.core)]
        one = alternate({"kovalen": pin + [program, "own.nec", "--jobs", "1", "--table", "source", "--format", "csv"]
                         + ground, "nec2c": pin + ["nec2c", "-i", "nec.nec", "-o", "nec.out"]}, args.repeats, work)
        report(f"one point on core {args.core}:", one, 2)
        sweep = alternate({"kovalen": [program, "own101.nec", "--table", "sweep", "--format", "csv"] + ground,
                           "nec2c": ["nec2c", "-i", "nec101.nec", "-o", "nec101.out"]}, max(3, args.repeats // 3), work)
        report("101-point sweep, kovalen-batch on all cores, nec2c on one:", sweep, 10)
    print("load average after: ", " ".join(f"{x:.2f}" for x in os.getloadavg()))


if __name__ == "__main__":
    main()
