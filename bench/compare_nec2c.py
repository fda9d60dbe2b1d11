#!/usr/bin/env python3
"""Side-by-side timing of KOVALEN and NEC-2 (Debian's nec2c, run as a black
box) on the benchmark structures, in one paired run pinned to one core, and
the figures of our own fill: the share spent in the kernel integrand and the
bound set by the square roots, divisions, sines, cosines, logarithms and
arctangents it must evaluate (a sine with the cosine of the same argument as
one sincos call), each at its measured cost; likewise for the patterns.
Every figure is the smallest of several runs.

usage: compare_nec2c.py [--core N] [--before OLD_BUILD_DIR] [--large] BUILD_DIR
  BUILD_DIR      the build directory with bench/solver_bench87 and 48,
                 kovalen-batch and bench/factor_openblas
  --core N       the CPU every timed program runs on (default: the last one)
  --before DIR   an older build directory whose benchmarks run in the same
                 session, for a before/after table of both builds
  --large        the whole-process tables alone: the small cases, 640, 1,280
                 and 2,560 pulses on one core and on all, and the
                 factorisation against OpenBLAS

The compared work: (a) one straight wire of 161 segments (160 pulses) in free
space, whole solution; (b) five grounded monopoles of 32 segments (160
pulses), fill, factor and whole solution; the pattern of (b) on the
directions nec2c computes over ground (theta 0-90 degrees x 36 azimuths,
whatever RP asks), and the whole pattern of the 161-segment wire (a) in free
space (theta 0-360 x 36 azimuths), the same directions in both programs.

nec2c reports its fill and factor times in steps of 10 ms, so each of its
decks repeats the same structure at 100 frequencies a hair apart (the matrix
is filled and factored anew for each) and the script takes the mean. Its
whole solution per frequency is the deck's wall-clock time less that of a
trivial deck (start-up, reading a deck, writing the output file), divided by
the frequencies; a pattern is the wall-clock time of a one-frequency deck
with the RP card less that of the same deck without it. Every nec2c figure is
the smallest of several runs.

The whole-process tables run kovalen-batch and nec2c on the same decks, in
turn (nec2c, KOVALEN on the pinned core, KOVALEN on every core), each figure
the smallest of several runs with the median beside it and the load of the
machine before and after: the start-up (a deck with nothing to solve); a
whole solution of (b), and of (c), the same monopoles at a spacing and a
height that binary fractions do not hold, each less its program's own
start-up; the pattern of (b) over ground and of (a) in free space (the deck
with its RP card less the deck without); a sweep of (b) over 100
frequencies per point; and 640, 1,280 and 2,560 pulses of a grounded array
(monopoles of 32 segments a quarter of a metre apart) and of a real deck
(xnec2c's 2 m extended Yagi, its wires cut into proportionally more
segments), one core and all cores. nec2c runs on one core (it has one
thread). The factorisation alone against OpenBLAS's zgetrf is
bench/factor_openblas, one thread pinned and all threads.
"""
import argparse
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
REPEATS = 5

# The structures of bench_structures.h (double build: 160 pulses).
WIRE_SEGMENTS = 161
WIRE_LENGTH = 4.0
MONOPOLES, MONOPOLE_SEGMENTS, HEIGHT, SPACING, RADIUS = 5, 32, 0.25, 0.25, 0.0005

PATTERN_OVER_GROUND = "RP 0 91 36 1000 0 0 1 10"   # theta 0..90, phi 0..350
PATTERN_FREE_SPACE = "RP 0 361 36 1000 0 0 1 10"   # theta 0..360, phi 0..350


def deck_wire(steps, pattern=False):
    return [
        "CM (a) straight wire, 161 segments, free space",
        "CE",
        f"GW 1 {WIRE_SEGMENTS} 0 0 0 0 0 {WIRE_LENGTH} 0.001",
        "GE 0",
        f"FR 0 {steps} 0 0 {FREQUENCY} 0.0001",
        f"EX 0 1 {(WIRE_SEGMENTS + 1) // 2} 0 1 0",
        "PT -1 0 0 0",
        PATTERN_FREE_SPACE if pattern else "XQ",
        "EN",
    ]


def deck_monopoles(steps, pattern=False):
    lines = ["CM (b) five grounded monopoles of 32 segments", "CE"]
    for i in range(MONOPOLES):
        lines.append(f"GW {i + 1} {MONOPOLE_SEGMENTS} {SPACING * i} 0 0 {SPACING * i} 0 {HEIGHT} {RADIUS}")
    lines += ["GE 1", "GN 1", f"FR 0 {steps} 0 0 {FREQUENCY} 0.0001", "EX 0 3 1 0 1 0", "PT -1 0 0 0"]
    lines += [PATTERN_OVER_GROUND if pattern else "XQ", "EN"]
    return lines


def deck_trivial():
    return ["CM trivial: start-up, one wire, no solution", "CE", "GW 1 1 0 0 0 0 0 0.1 0.001", "GE 0", "EN"]


class Nec:
    def __init__(self, workdir, pin):
        self.workdir, self.pin = workdir, pin

    def run(self, lines, name):
        """The smallest wall-clock time in ms of REPEATS runs, and the output."""
        deck = os.path.join(self.workdir, name + ".nec")
        out = os.path.join(self.workdir, name + ".out")
        with open(deck, "w") as f:
            f.write("\n".join(lines) + "\n")
        best = None
        for _ in range(REPEATS):
            start = time.perf_counter()
            subprocess.run(self.pin + ["nec2c", "-i", deck, "-o", out], check=True, capture_output=True)
            wall = (time.perf_counter() - start) * 1e3
            best = wall if best is None else min(best, wall)
        with open(out) as f:
            return best, f.read()


def directions(text):
    """The rows of nec2c's radiation pattern tables."""
    body = text.split("RADIATION PATTERNS", 1)[-1]
    return len(re.findall(r"^ +-?\d+\.\d+ +-?\d+\.\d+ +-?[\d.]+ ", body, re.M))


def nec_figures(nec):
    trivial, _ = nec.run(deck_trivial(), "trivial")
    figures = {"startup": trivial}
    for key, deck in (("a", deck_wire), ("b", deck_monopoles)):
        wall, text = nec.run(deck(STEPS), key)
        fills = [float(m) for m in re.findall(r"FILL:\s+([\d.]+) msec", text)]
        factors = [float(m) for m in re.findall(r"FACTOR:\s+([\d.]+) msec", text)]
        figures[key] = {"fill": sum(fills) / len(fills), "factor": sum(factors) / len(factors),
                        "whole": (wall - trivial) / STEPS}
        base, _ = nec.run(deck(1), key + "1")
        with_pattern, text = nec.run(deck(1, pattern=True), key + "p")
        figures[key]["pattern"] = with_pattern - base
        figures[key]["directions"] = directions(text)
    return figures


def ours(program, pin, names):
    pattern = "^(" + "|".join(re.escape(n) for n in names) + ")$"
    out = subprocess.run(pin + [program, "--benchmark_format=json", f"--benchmark_repetitions={REPEATS}",
                                f"--benchmark_filter={pattern}"],
                         check=True, capture_output=True, text=True).stdout
    # The smallest of the repetitions, as for nec2c: on a shared machine the
    # others measure the other programs too.
    times, counters = {}, {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
        t = b["real_time"] * unit
        if b["run_name"] not in times or t < times[b["run_name"]]:
            times[b["run_name"]] = t
            counters[b["run_name"]] = b
    return times, counters


BENCHMARKS = ["Fill/a_wire", "Fill/b_monopoles", "Fill/c_irregular", "Analysis/c_irregular", "Factor/a_wire", "Factor/b_monopoles", "Solve/a_wire",
              "Solve/b_monopoles", "Analysis/a_wire", "Analysis/b_monopoles", "Integrand/a_wire",
              "Integrand/b_monopoles", "Pattern/a_wire", "Pattern/b_monopoles", "Pattern/b_monopoles_upper",
              "Function/sqrt", "Function/sin", "Function/cos", "Function/ln", "Function/atan", "Function/sincos",
              "Function/div"]

FUNCTIONS = ("sqrt", "div", "sin", "cos", "ln", "atan")


def print_fill_figures(suffix, times, counters):
    # ns per call; where the counters of the old build lack a function, it counts 0
    cost = {f: times[f"Function/{f}"] * 1e6 / 4096 for f in FUNCTIONS + ("sincos",) if f"Function/{f}" in times}
    print(f"\n== kovalen{suffix if suffix == '87' else ''} ({'160' if suffix == '87' else '50'} pulses),"
          " milliseconds ==")
    print("cost per call (ns): " + ", ".join(f"{f} {c:.2f}" for f, c in cost.items()))
    for key, label in (("a_wire", "a"), ("b_monopoles", "b"), ("c_irregular", "c")):
        if f"Fill/{key}" not in times:
            continue
        fill = times[f"Fill/{key}"]
        c = counters[f"Fill/{key}"]
        # Each sine with its cosine is one sincos call; the rest at their own cost.
        pairs = min(c.get("sin", 0), c.get("cos", 0)) if "sincos" in cost else 0
        counts = {f: c.get(f, 0) for f in FUNCTIONS}
        counts["sin"] -= pairs
        counts["cos"] -= pairs
        bound = (sum(counts[f] * cost.get(f, 0) for f in FUNCTIONS) + pairs * cost.get("sincos", 0)) * 1e-6  # ms
        if key == "c_irregular":
            print(f"(c) fill {fill:8.3f}  analysis {times[f'Analysis/{key}']:8.3f}"
                  f"  | bound (libm, roots, divisions) {bound:7.3f}, fill / bound {fill / bound:4.2f}")
            print(f"    integrals {int(c['integrals'])} (few equal displacements: the fill soon gives up its table)")
            continue
        print(f"({label}) fill {fill:8.3f}  factor {times[f'Factor/{key}']:8.3f}  solve {times[f'Solve/{key}']:7.3f}"
              f"  analysis {times[f'Analysis/{key}']:8.3f}"
              f"  | integrand share of fill {100 * times[f'Integrand/{key}'] / fill:5.1f} %"
              f"  | bound (libm, roots, divisions) {bound:7.3f}, fill / bound {fill / bound:4.2f}")
        print("    counts: " + ", ".join(f"{f} {int(c.get(f, 0))}" for f in FUNCTIONS) +
              f" (sin with cos: {int(pairs)} sincos); integrals {int(c['integrals'])}, samples {int(c['samples'])}")
    for key in ("a_wire", "b_monopoles", "b_monopoles_upper"):
        name = f"Pattern/{key}"
        p = counters[name]
        bound = (p.get("sincos", 0) * cost.get("sincos", 0) + p.get("sin", 0) * cost.get("sin", 0)) * 1e-6
        print(f"pattern {key}: {times[name]:.3f} ms for {int(p['directions'])} directions"
              + (f" | bound (sincos, sin) {bound:.3f}, pattern / bound {times[name] / bound:4.2f}" if bound else ""))


def print_table(title, rows, left, right, ratio):
    print(f"\n== {title} ==")
    width = max(len(r[0]) for r in rows)
    print(f"| {'':{width}} | {left:>10} | {right:>10} | {ratio:>14} |")
    print(f"|{'-' * (width + 2)}|{'-' * 12}|{'-' * 12}|{'-' * 16}|")
    for label, a, b in rows:
        print(f"| {label:{width}} | {a:7.2f} ms | {b:7.2f} ms | {b / a:14.2f} |")


# --- Whole processes --------------------------------------------------------

LARGE = (640, 1280, 2560)
YAGI = "/usr/share/doc/xnec2c/examples/2m_extended_yagi.nec"


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def deck_irregular(steps=1):
    """(c): (b) at a spacing and a height that binary fractions do not hold."""
    lines = ["CM (c) five grounded monopoles, irregular spacing", "CE"]
    for i in range(MONOPOLES):
        x = 0.2131 * i + 0.0017 * ((i + 1) % 2)
        lines.append(f"GW {i + 1} {MONOPOLE_SEGMENTS} {x} 0 0 {x} 0 0.2471 {RADIUS}")
    lines += ["GE 1", "GN 1", f"FR 0 {steps} 0 0 {FREQUENCY} 0.0001", "EX 0 3 1 0 1 0", "XQ", "EN"]
    return lines


def deck_array(pulses):
    """A grounded array: pulses / 32 monopoles of 32 segments, 0.25 m apart."""
    count = pulses // MONOPOLE_SEGMENTS
    lines = [f"CM grounded array of {count} monopoles", "CE"]
    for i in range(count):
        lines.append(f"GW {i + 1} {MONOPOLE_SEGMENTS} {SPACING * i} 0 0 {SPACING * i} 0 {HEIGHT} {RADIUS}")
    lines += ["GE 1", "GN 1", f"FR 0 1 0 0 {FREQUENCY} 0", "EX 0 1 1 0 1 0", "XQ", "EN"]
    return lines


def deck_yagi(pulses):
    """xnec2c's 2 m extended Yagi with about `pulses` segments (each wire's
    count scaled and kept odd, the source in the middle of the first), at its
    first frequency, no pattern; None without the example."""
    if not os.path.exists(YAGI):
        return None
    wires = [line.split() for line in open(YAGI) if line.startswith("GW")]
    total = sum(int(w[2]) for w in wires)
    lines = ["CM 2 m extended Yagi, more segments", "CE"]
    first = None
    for w in wires:
        segments = max(3, round(int(w[2]) * pulses / total) | 1)
        first = first or segments
        lines.append(" ".join(["GW", w[1], str(segments)] + w[3:]))
    lines += ["GE 0", f"EX 0 1 {(first + 1) // 2} 0 1 0", "FR 0 1 0 0 145 0", "XQ", "EN"]
    return lines


class Whole:
    """Timed whole processes of kovalen-batch and nec2c on the same decks."""

    def __init__(self, workdir, batch, pin, cores):
        self.workdir, self.batch, self.pin, self.cores = workdir, batch, pin, cores

    def write(self, lines, name):
        deck = os.path.join(self.workdir, name + ".nec")
        with open(deck, "w") as f:
            f.write("\n".join(lines) + "\n")
        return deck

    def commands(self, deck, kovalen_args=()):
        out = os.path.join(self.workdir, "nec.out")
        args = [self.batch, deck, "--format", "csv"] + list(kovalen_args)
        return {
            "nec2c": self.pin + ["nec2c", "-i", deck, "-o", out],
            "one core": self.pin + args + ["--jobs", "1"],
            "all cores": args + ["--jobs", str(self.cores)],
        }

    def time(self, lines, name, repeats, kovalen_args=(), which=("nec2c", "one core", "all cores"), check=True):
        """Seconds of each command, run in turn `repeats` times: {which: [times]}."""
        deck = self.write(lines, name)
        commands = self.commands(deck, kovalen_args)
        times = {k: [] for k in which}
        for _ in range(repeats):
            for k in which:
                start = time.perf_counter()
                subprocess.run(commands[k], check=check, capture_output=True)
                times[k].append(time.perf_counter() - start)
        return times


def smallest(t):
    return min(t)


def median(t):
    t = sorted(t)
    n = len(t)
    return t[n // 2] if n % 2 else (t[n // 2 - 1] + t[n // 2]) / 2


def less(times, base):
    """Each run's time less the smallest of `base` (the program's start-up)."""
    b = smallest(base)
    return [t - b for t in times]


def print_whole(title, rows):
    """rows: (label, ours times, nec2c times) in seconds; ratio of the smallest."""
    print(f"\n== {title} ==")
    width = max(len(r[0]) for r in rows)
    print(f"| {'':{width}} | {'KOVALEN min (median)':>22} | {'nec2c min (median)':>22} | {'nec2c / KOVALEN':>15} |")
    print(f"|{'-' * (width + 2)}|{'-' * 24}|{'-' * 24}|{'-' * 17}|")
    for label, a, b in rows:
        def fmt(t):
            unit, scale = ("ms", 1e3) if smallest(t) < 1 else ("s", 1.0)
            return f"{smallest(t) * scale:8.2f} ({median(t) * scale:8.2f}) {unit:>2}"
        print(f"| {label:{width}} | {fmt(a):>22} | {fmt(b):>22} | {smallest(b) / smallest(a):15.2f} |")


def whole_processes(build, pin, core):
    batch = os.path.join(build, "kovalen-batch")
    cores = os.cpu_count() or 1
    print(f"\nwhole processes: kovalen-batch --jobs 1 and nec2c on core {core}, kovalen-batch --jobs {cores} "
          f"unpinned; load before: {load()}")
    with tempfile.TemporaryDirectory() as workdir:
        w = Whole(workdir, batch, pin, cores)
        one = ("nec2c", "one core")
        # Nothing to solve: kovalen-batch says so and ends with 1.
        start = w.time(deck_trivial(), "trivial", 10, which=one, check=False)
        b1 = w.time(deck_monopoles(1), "b1", 10, which=one)
        c1 = w.time(deck_irregular(1), "c1", 10, which=one)
        bp = w.time(deck_monopoles(1, pattern=True), "bp", 10, ("--table", "pattern"), which=one)
        a1 = w.time(deck_wire(1), "a1", 10, which=one)
        ap = w.time(deck_wire(1, pattern=True), "ap", 10, ("--table", "pattern"), which=one)
        sweep = w.time(deck_monopoles(STEPS), "b100", 5, which=one)
        ours, nec = "one core", "nec2c"
        rows = [
            ("start-up (a deck with nothing to solve)", start[ours], start[nec]),
            ("(b) whole solution, less start-up", less(b1[ours], start[ours]), less(b1[nec], start[nec])),
            ("(c) irregular (b), whole solution, less start-up", less(c1[ours], start[ours]),
             less(c1[nec], start[nec])),
            ("pattern (b), theta 0-90 x 36", less(bp[ours], b1[ours]), less(bp[nec], b1[nec])),
            ("pattern (a), theta 0-360 x 36", less(ap[ours], a1[ours]), less(ap[nec], a1[nec])),
            (f"(b) sweep of {STEPS} points, per point", [t / STEPS for t in less(sweep[ours], start[ours])],
             [t / STEPS for t in less(sweep[nec], start[nec])]),
        ]
        print_whole(f"small cases, one core (load after: {load()})", rows)

        large = []
        for pulses in LARGE:
            repeats = 3 if pulses >= 2560 else 5
            for name, deck in (("grounded array", deck_array(pulses)), ("2 m extended Yagi", deck_yagi(pulses))):
                if deck is None:
                    continue
                t = w.time(deck, f"large{pulses}", repeats)
                large.append((f"{pulses} pulses, {name}, one core", t["one core"], t["nec2c"]))
                large.append((f"{pulses} pulses, {name}, all {cores} cores", t["all cores"], t["nec2c"]))
        print_whole(f"large problems, whole processes (load after: {load()})", large)


def factor_against_openblas(build, pin):
    program = os.path.join(build, "bench", "factor_openblas")
    if not os.path.exists(program):
        print("\nbench/factor_openblas was not built (OpenBLAS not found)")
        return
    print(f"\n== the factorisation alone against OpenBLAS's zgetrf, load before: {load()} ==")
    sizes = [str(n) for n in LARGE]
    one = subprocess.run(pin + [program, "--threads", "1"] + sizes, check=True, capture_output=True, text=True).stdout
    every = subprocess.run([program] + sizes, check=True, capture_output=True, text=True).stdout
    print(one.rstrip())
    print("\n".join(line for line in every.splitlines() if not re.match(r"^ +\d+ +1 ", line)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--before")
    parser.add_argument("--large", action="store_true")
    args = parser.parse_args()
    if shutil.which("nec2c") is None:
        print("nec2c is missing: apt-get install nec2c")
        return 1
    pin = ["taskset", "-c", str(args.core)] if shutil.which("taskset") else []
    if not pin:
        print("taskset is missing: the programs are not pinned to one core")
    print(f"every timed program runs on core {args.core}")
    with open("/proc/cpuinfo") as f:
        model = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), "?")
    print(f"CPU: {model}, {os.cpu_count()} logical processors; {time.strftime('%Y-%m-%d')}")
    if args.large:
        whole_processes(args.build, pin, args.core)
        factor_against_openblas(args.build, pin)
        return 0

    def bench(build, suffix):
        return ours(os.path.join(build, "bench", f"solver_bench{suffix}"), pin, BENCHMARKS)

    with tempfile.TemporaryDirectory() as workdir:
        nec = nec_figures(Nec(workdir, pin))
    results = {s: bench(args.build, s) for s in ("87", "48")}
    before = {s: bench(args.before, s) for s in ("87", "48")} if args.before else None

    for suffix in ("87", "48"):
        print_fill_figures(suffix, *results[suffix])

    t = results["87"][0]
    a, b = nec["a"], nec["b"]
    print(f"\nnec2c start-up (trivial deck) {nec['startup']:.2f} ms, subtracted; its pattern rows:"
          f" (b) {b['directions']}, (a) {a['directions']}")
    print_table("side by side with nec2c (160 unknowns), one core", [
        ("(a) one straight 160-pulse wire, whole solution", t["Analysis/a_wire"], a["whole"]),
        ("(b) five grounded monopoles, 160 pulses: fill", t["Fill/b_monopoles"], b["fill"]),
        ("(b) factor", t["Factor/b_monopoles"], b["factor"]),
        ("(b) whole solution", t["Analysis/b_monopoles"], b["whole"]),
        ("pattern, (b), theta 0-90 x 36 azimuths", t["Pattern/b_monopoles_upper"], b["pattern"]),
        ("pattern, (a) 161-segment dipole, free space, theta 0-360 x 36", t["Pattern/a_wire"], a["pattern"]),
    ], "KOVALEN", "nec2c", "nec2c / KOVALEN")

    if before:
        for suffix in ("87", "48"):
            old, new = before[suffix][0], results[suffix][0]
            names = ["Fill/a_wire", "Factor/a_wire", "Analysis/a_wire", "Fill/b_monopoles", "Factor/b_monopoles",
                     "Analysis/b_monopoles", "Fill/c_irregular", "Analysis/c_irregular", "Pattern/b_monopoles",
                     "Pattern/b_monopoles_upper", "Pattern/a_wire"]
            print_table(f"kovalen{suffix if suffix == '87' else ''} before and after", [
                (n, new[n], old[n]) for n in names if n in old], "after", "before", "before / after")
    whole_processes(args.build, pin, args.core)
    factor_against_openblas(args.build, pin)
    return 0


if __name__ == "__main__":
    sys.exit(main())
