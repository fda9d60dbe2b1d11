#!/usr/bin/env python3
"""Every example deck of xnec2c written back by --to-nec and run in nec2c.

Each deck (the folder Debian's xnec2c package installs, or --examples) is
taken as first_frequency.py takes it: a copy at the first frequency of its
FR card with compare.py's pattern grid. kovalen-batch writes that copy as a
deck (--to-nec), without and with --segments-even, and nec2c (a black box)
runs the copy and both written decks. A written deck passes when nec2c runs
it without an error and its source impedance in nec2c lies within the
standard antennas' band of nec2c's impedance of the copy (R within 10 %, X
within 10 ohms and 5 % of |Z|): the written deck differs from the original
only by what the import changes (wires cut where ends meet them, ends moved
together, a source or load on a pulse, half a segment from its segment), so
nec2c should see nearly the same antenna in both. A deck without a voltage
source passes when it runs. The script prints one line a deck and mode and
the counts; exit code 1 when a deck that kovalen-batch reads fails.

usage: exported_examples.py --program KOVALEN_BATCH [--nec2c NEC2C] [--examples DIR] [--jobs N] [--only NAME...]
"""
import argparse
import concurrent.futures
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402
import first_frequency  # noqa: E402


def nec_impedance(nec2c, deck, workdir):
    """nec2c's result for a deck: (None, impedance or None) or (why it failed, None)."""
    try:
        n = compare.run_nec(nec2c, deck, workdir)
    except (RuntimeError, OSError) as e:
        words = [w for w in str(e).splitlines() if w.strip()]
        return (words[-1].strip() if words else "no output"), None
    if "r" not in n or not all(map(math.isfinite, (n["r"], n["x"]))):
        return None, None
    return None, complex(n["r"], n["x"])


def survey(args, index, name, work):
    """The lines of one deck: (mode, passed, text) for each mode, or a reason it is not surveyed."""
    text = open(os.path.join(args.examples, name), errors="replace").read()
    mhz = first_frequency.first_frequency(text)
    if mhz is None:
        return "no FR card", []
    g = re.search(r"^GN\s+(-?\d+)", text, re.M | re.I)
    over_ground = bool(g) and int(g.group(1)) != -1
    # Short names: nec2c cuts long file names.
    folder = os.path.join(work, str(index))
    os.makedirs(folder)
    copy = os.path.join(folder, "o.nec")
    compare.one_frequency_copy(os.path.join(args.examples, name), copy, mhz, over_ground)
    fault, original = nec_impedance(args.nec2c, copy, folder)
    if fault is not None:
        return f"nec2c fails on the original: {fault}", []
    rows = []
    for even in (False, True):
        mode = "--segments-even" if even else "as read"
        written = os.path.join(folder, "e.nec" if even else "p.nec")
        run = subprocess.run([args.program, copy, "--to-nec", written] + (["--segments-even"] if even else []),
                             capture_output=True, text=True)
        if run.returncode != 0:
            lines = run.stderr.strip().splitlines()
            return f"kovalen-batch refuses it: {lines[-1] if lines else run.returncode}", []
        fault, z = nec_impedance(args.nec2c, written, folder)
        if fault is not None:
            rows.append((mode, False, f"nec2c refuses the written deck: {fault}"))
        elif original is None:
            rows.append((mode, True, "runs; nec2c gives the original no finite source impedance: not compared"))
        elif z is None:
            rows.append((mode, False, "runs, but gives no source impedance"))
        else:
            ok = compare.in_band(z, original)
            rows.append((mode, ok, f"{mhz:10.4g} MHz  written {z.real:9.2f} {z.imag:+9.2f}j  "
                                   f"original {original.real:9.2f} {original.imag:+9.2f}j"))
    return None, rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--nec2c", default="nec2c")
    parser.add_argument("--examples", default="/usr/share/doc/xnec2c/examples")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", nargs="*", help="only these decks")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    names = sorted(n for n in os.listdir(args.examples) if n.endswith(".nec"))
    if args.only:
        names = [n for n in names if n in args.only]
    passed = {"as read": 0, "--segments-even": 0}
    surveyed = 0
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = pool.map(lambda k: survey(args, k, names[k], work), range(len(names)))
        for name, (skipped, rows) in zip(names, results):
            if skipped is not None:
                print(f"-       {name:42s} {skipped}")
                continue
            surveyed += 1
            for mode, ok, text in rows:
                passed[mode] += ok
                print(f"{'passes ' if ok else 'FAILS  '} {name:42s} {mode:16s} {text}")
    for mode, count in passed.items():
        print(f"{mode}: {count} of {surveyed} written decks run in nec2c within the band of the original")
    return 0 if all(count == surveyed for count in passed.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
