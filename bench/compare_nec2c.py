#!/usr/bin/env python3
"""Side-by-side timing of KOVALEN and NEC-2 (Debian's nec2c, run as a black
box) on the benchmark structures, and the figures of our own fill: the share
spent in the kernel integrand and the bound set by the square roots, sines,
cosines, logarithms and arctangents it must evaluate.

usage: compare_nec2c.py BUILD_DIR   (the build directory with bench/solver_bench87 and 48)

nec2c reports its fill and factor times in steps of 10 ms, so each of its
decks repeats the same structure at 100 frequencies a hair apart (the matrix
is filled and factored anew for each) and the script takes the mean; the
structure's wall-clock time per frequency is also measured from the runs.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

FREQUENCY = 299.7924574  # MHz: a wavelength of 1 m
STEPS = 100

# The structures of bench_structures.h (coprocessor build: 160 pulses).
WIRE_SEGMENTS = 161
WIRE_LENGTH = 4.0
MONOPOLES, MONOPOLE_SEGMENTS, HEIGHT, SPACING, RADIUS = 5, 32, 0.25, 0.25, 0.0005


def deck_wire():
    return [
        "CM (a) straight wire, 161 segments, free space",
        "CE",
        f"GW 1 {WIRE_SEGMENTS} 0 0 0 0 0 {WIRE_LENGTH} 0.001",
        "GE 0",
        f"FR 0 {STEPS} 0 0 {FREQUENCY} 0.0001",
        f"EX 0 1 {(WIRE_SEGMENTS + 1) // 2} 0 1 0",
        "PT -1 0 0 0",
        "XQ",
        "EN",
    ]


def deck_monopoles(pattern=False):
    lines = ["CM (b) five grounded monopoles of 32 segments", "CE"]
    for i in range(MONOPOLES):
        lines.append(f"GW {i + 1} {MONOPOLE_SEGMENTS} {SPACING * i} 0 0 {SPACING * i} 0 {HEIGHT} {RADIUS}")
    lines += ["GE 1", "GN 1"]
    lines.append(f"FR 0 {1 if pattern else STEPS} 0 0 {FREQUENCY} 0.0001")
    lines += ["EX 0 3 1 0 1 0", "PT -1 0 0 0"]
    if pattern:
        lines.append("RP 0 361 36 1000 0 0 1 10")
    else:
        lines.append("XQ")
    lines.append("EN")
    return lines


def run_nec(lines, workdir, name):
    deck = os.path.join(workdir, name + ".nec")
    out = os.path.join(workdir, name + ".out")
    with open(deck, "w") as f:
        f.write("\n".join(lines) + "\n")
    start = time.perf_counter()
    subprocess.run(["nec2c", "-i", deck, "-o", out], check=True, capture_output=True)
    wall = time.perf_counter() - start
    with open(out) as f:
        text = f.read()
    fills = [float(m) for m in re.findall(r"FILL:\s+([\d.]+) msec", text)]
    factors = [float(m) for m in re.findall(r"FACTOR:\s+([\d.]+) msec", text)]
    return wall, fills, factors, text


def nec_figures(workdir):
    figures = {}
    for key, lines in (("a", deck_wire()), ("b", deck_monopoles())):
        wall, fills, factors, _ = run_nec(lines, workdir, key)
        one_wall, _, _, _ = run_nec([l if not l.startswith("FR") else l.replace(f" {STEPS} ", " 1 ") for l in lines],
                                    workdir, key + "1")
        figures[key] = {
            "fill": sum(fills) / len(fills),
            "factor": sum(factors) / len(factors),
            "per_frequency": (wall - one_wall) / (STEPS - 1) * 1e3,
        }
    wall, _, _, _ = run_nec(deck_monopoles(pattern=True), workdir, "pattern")
    base, _, _, _ = run_nec([l for l in deck_monopoles(pattern=True) if not l.startswith("RP")] , workdir, "nopattern")
    figures["pattern"] = (wall - base) * 1e3
    return figures


def ours(program):
    out = subprocess.run([program, "--benchmark_format=json", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    data = json.loads(out)
    times, counters = {}, {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
        times[name] = b["real_time"] * unit
        counters[name] = b
    return times, counters


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    if shutil.which("nec2c") is None:
        print("nec2c is missing: apt-get install nec2c")
        return 1
    with tempfile.TemporaryDirectory() as workdir:
        nec = nec_figures(workdir)
    rows = []
    for suffix in ("87", "48"):
        times, counters = ours(os.path.join(build, "bench", f"solver_bench{suffix}"))
        cost = {f: times[f"Function/{f}"] * 1e6 / 4096 for f in ("sqrt", "sin", "cos", "ln", "atan")}  # ns per call
        print(f"\n== kovalen{'87' if suffix == '87' else ''} ({'160' if suffix == '87' else '50'} pulses), milliseconds ==")
        print("cost per call (ns): " + ", ".join(f"{f} {c:.2f}" for f, c in cost.items()))
        for key, label in (("a_wire", "a"), ("b_monopoles", "b")):
            fill = times[f"Fill/{key}"]
            factor = times[f"Factor/{key}"]
            solve = times[f"Solve/{key}"]
            total = times[f"Analysis/{key}"]
            integrand = times[f"Integrand/{key}"]
            c = counters[f"Fill/{key}"]
            bound = sum(c[f] * cost[f] for f in cost) * 1e-6  # ms
            line = (f"({label}) fill {fill:8.3f}  factor {factor:8.3f}  solve {solve:7.3f}  analysis {total:8.3f}"
                    f"  | integrand share of fill {100 * integrand / fill:5.1f} %"
                    f"  | transcendental bound {bound:7.3f}, fill / bound {fill / bound:4.2f}")
            print(line)
            print(f"    counts: sqrt {int(c['sqrt'])}, sin {int(c['sin'])}, cos {int(c['cos'])}, ln {int(c['ln'])},"
                  f" atan {int(c['atan'])}; integrals {int(c['integrals'])}, samples {int(c['samples'])}")
            if suffix == "87":
                n = nec[label]
                rows.append((label, fill, factor, total, n))
        print(f"pattern (b): {times['Pattern/b_monopoles']:.3f} ms for {int(counters['Pattern/b_monopoles']['directions'])} directions")
        if suffix == "87":
            pattern87 = times["Pattern/b_monopoles"]

    print("\n== side by side with nec2c (160 unknowns), milliseconds; ratio = nec2c / kovalen87 ==")
    for label, fill, factor, total, n in rows:
        nec_total = n["per_frequency"]
        print(f"({label}) fill    kovalen87 {fill:8.3f}  nec2c {n['fill']:8.3f}  ratio {n['fill'] / fill:6.2f}")
        print(f"    factor  kovalen87 {factor:8.3f}  nec2c {n['factor']:8.3f}  ratio {n['factor'] / factor:6.2f}")
        print(f"    whole   kovalen87 {total:8.3f}  nec2c {nec_total:8.3f}  ratio {nec_total / total:6.2f}"
              "  (nec2c: wall time per frequency)")
    print(f"(b) pattern 361 x 36: kovalen87 {pattern87:.3f}  nec2c {nec['pattern']:.3f}"
          f"  ratio {nec['pattern'] / pattern87:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
