#!/usr/bin/env python3
"""Every example deck of xnec2c against nec2c at its first frequency.

Each deck (the folder Debian's xnec2c package installs, or --examples) runs
as compare.py runs its example rows: a copy at the first frequency of its
FR card, with compare.py's pattern grid, through kovalen-batch
(--segments-even) and through nec2c (a black box). The script prints one line
a deck: the source impedance from both and whether it lies within the
examples' band (R within 15 %, X within 10 ohms and 15 % of |Z|), or why
the deck did not run, and with a star when it lies within the standard
antennas' narrower band too (R within 10 %, X within 10 ohms and 5 % of
|Z|); then
the count in each band. It asserts nothing: the README's
figures of how many agree come from it.

usage: first_frequency.py --program KOVALEN_BATCH [--nec2c NEC2C] [--examples DIR] [--ground-only]
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402


def first_frequency(text):
    m = re.search(r"^FR\s+\S+\s+\S+\s+\S+\s+\S+\s+(\S+)", text, re.M | re.I)
    return float(m.group(1)) if m else None


def radiated_over_input(gains, over_ground):
    """The gain averaged over (zenith, azimuth, dBi) directions, weighted by sin(zenith)."""
    total = weight = 0.0
    for zenith, _, dbi in gains:
        w = math.sin(math.radians(zenith))
        total += w * (10 ** (dbi / 10) if dbi is not None else 0.0)
        weight += w
    return total / weight / (2 if over_ground else 1) if weight > 0 else math.nan


def kovalen_gains(program, deck):
    out = subprocess.run([program, deck, "--segments-even", "--format", "json"],
                         check=True, capture_output=True, text=True).stdout
    return [(r["zenith"], r["azimuth"], r["gain_dbi"]) for r in json.loads(out)["problems"][0]["pattern"]]


def nec_gains(deck, workdir):
    """The total gains of the pattern nec2c printed for `deck` (run by compare.run_nec)."""
    with open(os.path.join(workdir, os.path.basename(deck) + ".out")) as f:
        lines = f.read().splitlines()
    gains = []
    for i, line in enumerate(lines):
        if "RADIATION PATTERNS" in line:
            for row in lines[i + 1:]:
                words = row.split()
                if len(words) >= 5 and all(re.fullmatch(r"-?\d+\.\d+", w) for w in words[:5]):
                    gains.append((float(words[0]), float(words[1]), float(words[4])))
                elif gains and not words:
                    break
            break
    return gains


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--nec2c", default="nec2c")
    parser.add_argument("--examples", default="/usr/share/doc/xnec2c/examples")
    parser.add_argument("--ground-only", action="store_true", help="only the decks with GN 0, GN 2 or GD")
    parser.add_argument("--power", action="store_true", help="add each program's radiated over input power")
    args = parser.parse_args()
    agree = narrow = compared = 0
    with tempfile.TemporaryDirectory() as work:
        for name in sorted(os.listdir(args.examples)):
            if not name.endswith(".nec"):
                continue
            text = open(os.path.join(args.examples, name), errors="replace").read()
            if args.ground_only and not re.search(r"^(GN\s+[02]\b|GD)", text, re.M | re.I):
                continue
            mhz = first_frequency(text)
            if mhz is None:
                print(f"{name}: no FR card")
                continue
            g = re.search(r"^GN\s+(-?\d+)", text, re.M | re.I)
            over_ground = bool(g) and int(g.group(1)) != -1
            deck = os.path.join(work, name)
            compare.one_frequency_copy(os.path.join(args.examples, name), deck, mhz, over_ground)
            try:
                k = compare.run_kovalen(args.program, deck, os.path.join(work, name + "-exported.nec"))
            except subprocess.CalledProcessError as e:
                err = e.stderr if isinstance(e.stderr, str) else (e.stderr or b"").decode(errors="replace")
                lines = err.strip().splitlines()
                print(f"{name}: kovalen-batch refuses it: {lines[-1] if lines else e.returncode}")
                continue
            try:
                n = compare.run_nec(args.nec2c, deck, work)
            except RuntimeError:
                print(f"{name}: nec2c fails on it")
                continue
            if "r" not in k or "r" not in n:
                print(f"{name}: no source impedance")
                continue
            compared += 1
            ok = abs(k["r"] - n["r"]) < 0.15 * abs(n["r"]) and \
                abs(k["x"] - n["x"]) < 10 + 0.15 * abs(complex(n["r"], n["x"]))
            close = abs(k["r"] - n["r"]) < 0.10 * abs(n["r"]) and \
                abs(k["x"] - n["x"]) < 10 + 0.05 * abs(complex(n["r"], n["x"]))
            agree += ok
            narrow += close
            power = ""
            if args.power:
                power = (f"  radiated/input KOVALEN {radiated_over_input(kovalen_gains(args.program, deck), over_ground):.3f}"
                         f" NEC-2 {radiated_over_input(nec_gains(deck, work), over_ground):.3f}")
            print(f"{'agrees ' if ok else 'differs'}{'*' if close else ' '} {name:42s} {mhz:10.4g} MHz  {n['segments']:5d} segments "
                  f"{k['pulses']:5d} pulses  KOVALEN {k['r']:9.2f} {k['x']:+9.2f}j  NEC-2 {n['r']:9.2f} {n['x']:+9.2f}j"
                  + power)
    print(f"{agree} of {compared} decks agree within the examples' band at their first frequency")
    print(f"{narrow} of {compared} within the narrower band (R 10 %, X 10 ohms + 5 %)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
