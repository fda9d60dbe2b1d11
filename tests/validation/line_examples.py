#!/usr/bin/env python3
"""Every example deck of xnec2c with TL cards against nec2c over its sweep.

Each deck (the folder Debian's xnec2c package installs, or --examples) runs
as it stands through kovalen-batch (with --segments-even unless --as-read)
and, in a copy whose program cards all come before its RP cards (nec2c runs
the cards in order, and xnec2c's decks often put TL or GN after RP), through
nec2c (a black box). The script prints one line a deck: the sweep's points,
how many lie within the validation band (R within 10 %, X within 10 ohms and
5 % of |Z|), the largest differences; then the total. With --points, every
point of each deck. It asserts nothing: compare.py holds the bands.

usage: line_examples.py --program KOVALEN_BATCH [--nec2c NEC2C] [--examples DIR] [--as-read] [--points] [DECK...]
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--nec2c", default="nec2c")
    parser.add_argument("--examples", default="/usr/share/doc/xnec2c/examples")
    parser.add_argument("--as-read", action="store_true", help="without --segments-even")
    parser.add_argument("--points", action="store_true", help="print every point of the sweep")
    parser.add_argument("decks", nargs="*", help="deck names (default: every deck with a TL card)")
    args = parser.parse_args()
    names = args.decks or sorted(
        n for n in os.listdir(args.examples)
        if n.endswith(".nec") and any(l[:2].upper() == "TL" for l in open(os.path.join(args.examples, n))))
    total = inside_total = 0
    with tempfile.TemporaryDirectory() as work:
        for name in names:
            deck = os.path.join(work, name)
            compare.program_cards_before_rp(os.path.join(args.examples, name), deck)
            try:
                n = compare.nec_sweep(args.nec2c, deck, work)
            except RuntimeError as e:
                print(f"{name}: {e}".replace(work + "/", ""))
                continue
            try:
                k = compare.kovalen_sweep(args.program, os.path.join(args.examples, name), not args.as_read)
            except Exception as e:  # noqa: BLE001 - a survey reports every deck
                print(f"{name}: kovalen-batch gives no sweep ({type(e).__name__})")
                continue
            if len(k) != len(n):
                print(f"{name}: {len(k)} points in KOVALEN, {len(n)} in nec2c")
                continue
            inside = sum(1 for (_, zk), (_, zn) in zip(k, n) if compare.in_band(zk, zn))
            solved = [(f, zk, zn) for (f, zk), (_, zn) in zip(k, n) if zk is not None]
            dr = max(solved, key=lambda p: abs(p[1].real - p[2].real) / abs(p[2].real))
            dx = max(solved, key=lambda p: abs(p[1].imag - p[2].imag))
            print(f"{name}: {inside}/{len(n)} within the band; R {100 * (dr[1].real - dr[2].real) / dr[2].real:+.1f} % "
                  f"at {dr[0]:g} MHz, X {dx[1].imag - dx[2].imag:+.1f} ohms at {dx[0]:g} MHz")
            if args.points:
                for (f, zk), (_, zn) in zip(k, n):
                    mark = "" if compare.in_band(zk, zn) else "  *"
                    shown = "none" if zk is None else f"{zk.real:9.2f} {zk.imag:+9.2f}j"
                    print(f"  {f:10.4f} MHz  KOVALEN {shown}  NEC-2 {zn.real:9.2f} {zn.imag:+9.2f}j{mark}")
            total += len(n)
            inside_total += inside
    print(f"{inside_total} of {total} points within the band")


if __name__ == "__main__":
    main()
