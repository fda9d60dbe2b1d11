#!/usr/bin/env python3
"""Runs the default problem in both builds and checks that the compact
build's 40-bit reals agree with the double build's doubles to about
1e-9 relative: every matrix element of row 1, every current (relative to the
largest), and the input impedance."""
import subprocess
import sys

TOLERANCE = 1e-9


def run(program):
    out = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    values = {}
    for line in out.splitlines():
        kind, index, re, im = line.split()
        values[(kind, int(index))] = complex(float(re), float(im))
    return values


def main():
    double, compact = run(sys.argv[1]), run(sys.argv[2])
    if double.keys() != compact.keys():
        print("the builds print different quantities")
        return 1
    worst = 0.0
    for kind in ("matrix", "current", "impedance"):
        keys = [k for k in double if k[0] == kind]
        scale = max(abs(double[k]) for k in keys)
        for k in keys:
            rel = abs(double[k] - compact[k]) / scale
            worst = max(worst, rel)
            if rel > TOLERANCE:
                print(f"{kind} {k[1]}: {double[k]} against {compact[k]} ({rel:.2e})")
                return 1
    print(f"largest relative difference {worst:.2e} (limit {TOLERANCE:g})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
