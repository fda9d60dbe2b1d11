#!/usr/bin/env python3
"""Every example deck of xnec2c with TL cards against nec2c over its sweep.

Each deck (the folder Debian's xnec2c package installs, or --examples) runs
as it stands through kovalen-batch (with --segments-even unless --as-read)
and, in a copy whose program cards all come before its RP cards (nec2c runs
the cards in order, and xnec2c's decks often put TL or GN after RP), through
nec2c (a black box). The script prints one line a deck: the sweep's points,
how many lie within the validation band (R within 10 %, X within 10 ohms and
5 % of |Z|), the largest differences; then the total. With --points, every
point of each deck.

With --algebra MHZ the script shows, for each deck at that frequency, that
each program's lines are line theory on its own structure: the structure's
short-circuit admittances at the ports (one run a port without the lines, a
1-V source on that port and, in KOVALEN, 0-V sources on the others; nec2c's
current table at the others), each line's two-port admittances added
(-j cot(bl) / Z0 on the diagonal with the end's shunt, j / (Z0 sin(bl)) across,
its sign turned by a crossed line), the P x P system solved for the source
port; beside it the program's own impedance with the lines. Where the two
programs' own impedances differ but each equals its line theory, the lines
are not what differs. It asserts nothing: compare.py holds the bands.

usage: line_examples.py --program KOVALEN_BATCH [--nec2c NEC2C] [--examples DIR] [--as-read] [--points]
                        [--algebra MHZ] [DECK...]
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402


C_NEC2C, C_KOVALEN = 299.8, 299.7924574  # the two programs' speeds of light, m/us


def split_deck(path):
    """The deck's geometry cards (to GE) and its program cards, comments left out."""
    head, program, geometry = [], [], True
    with open(path) as f:
        for line in f.read().splitlines():
            card = line[:2].upper()
            if card in ("CM", "CE"):
                continue
            if geometry:
                head.append(line)
                geometry = card != "GE"
            else:
                program.append(line)
    return head, program


def solve_first(a):
    """The (0, 0) element of the inverse of the complex matrix `a` (Gauss-Jordan)."""
    n = len(a)
    rows = [list(r) + [1 if i == 0 else 0] for i, r in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(rows[r][c]))
        rows[c], rows[p] = rows[p], rows[c]
        for r in range(n):
            if r != c:
                m = rows[r][c] / rows[c][c]
                rows[r] = [x - m * y for x, y in zip(rows[r], rows[c])]
    return rows[0][n] / rows[0][0]


def nec_port_currents(nec2c, deck, ports):
    """nec2c's segment currents and centres (m) at the ports: {port: (complex, (x, y, z))}."""
    out = deck + ".out"
    subprocess.run([nec2c, "-i", deck, "-o", out], capture_output=True)
    with open(out) as f:
        lines = f.read().splitlines()
    wavelength, found, count = None, {}, {}
    for i, line in enumerate(lines):
        if "WAVELENGTH:" in line:
            wavelength = float(line.split("WAVELENGTH:")[1].split()[0])  # the table's unit
        if "CURRENTS AND LOCATION" in line:
            for row in lines[i + 1:]:
                w = row.split()
                if len(w) == 10 and w[0].isdigit():
                    tag = int(w[1])
                    count[tag] = count.get(tag, 0) + 1  # segment number within its tag
                    if (tag, count[tag]) in ports:
                        found[(tag, count[tag])] = (complex(float(w[6]), float(w[7])),
                                                    tuple(float(x) * wavelength for x in w[2:5]))
                elif count and not w:
                    break
            break
    return found


def line_algebra(args, name, mhz, work):
    """Each program's impedance with the lines, and line theory on its own port admittances."""
    head, program = split_deck(os.path.join(args.examples, name))
    lines = [l[2:].split() for l in program if l[:2].upper() == "TL"]
    source = next(l[2:].split() for l in program if l[:2].upper() == "EX")
    kept = [l for l in program if l[:2].upper() in ("GN", "GD", "LD")]
    ports = [(int(source[1]), int(source[2]))]
    for t in lines:
        for port in ((int(t[0]), int(t[1])), (int(t[2]), int(t[3]))):
            if port not in ports:
                ports.append(port)
    frequency = [f"FR 0 1 0 0 {mhz} 0"]

    def write(path, cards):
        with open(path, "w") as f:
            f.write("\n".join(head + kept + frequency + cards + ["XQ", "EN"]) + "\n")

    shown = []
    centres = {}
    for side in ("NEC-2", "KOVALEN"):
        y = [[0j] * len(ports) for _ in ports]
        for i, port in enumerate(ports):
            deck = os.path.join(work, f"port{i}.nec")
            if side == "NEC-2":
                write(deck, [f"EX 0 {port[0]} {port[1]} 0 1 0"])
                found = nec_port_currents(args.nec2c, deck, ports)
                for j, other in enumerate(ports):
                    y[j][i], centres[other] = found[other]
            else:
                write(deck, [f"EX 0 {q[0]} {q[1]} 0 {1 if q == port else 0} 0" for q in ports])
                out = subprocess.run([args.program, deck, "--segments-even", "--format", "json"],
                                     capture_output=True, text=True).stdout
                rows = json.loads(out)["problems"][0]["source"]
                for j in range(len(ports)):
                    y[j][i] = complex(rows[j]["i_re"], rows[j]["i_im"])
        selfs = ", ".join(f"{t}/{g} {1 / y[i][i]:.2f}" for i, (t, g) in enumerate(ports))
        print(f"  {mhz:g} MHz, {side}: the structure's ports alone, the others shorted: {selfs}")
        beta = 2 * math.pi * mhz / (C_NEC2C if side == "NEC-2" else C_KOVALEN)
        for t in lines:
            a, b = ports.index((int(t[0]), int(t[1]))), ports.index((int(t[2]), int(t[3])))
            z0, length = float(t[4]), float(t[5])
            if length == 0:
                length = math.dist(centres[ports[a]], centres[ports[b]])
            own = -1j / (abs(z0) * math.tan(beta * length))
            across = 1j / (abs(z0) * math.sin(beta * length)) * (-1 if z0 < 0 else 1)
            y[a][a] += own + complex(float(t[6]), float(t[7]))
            y[b][b] += own + complex(float(t[8]), float(t[9]))
            y[a][b] += across
            y[b][a] += across
        shown.append((side, solve_first(y)))
    full = os.path.join(work, "full.nec")
    write(full, [l for l in program if l[:2].upper() in ("TL", "EX")])
    own = {"NEC-2": compare.nec_sweep(args.nec2c, full, work)[0][1],
           "KOVALEN": compare.kovalen_sweep(args.program, full, True)[0][1]}
    text = "; ".join(f"{side} {own[side].real:.2f} {own[side].imag:+.2f}j, its line theory "
                     f"{theory.real:.2f} {theory.imag:+.2f}j" for side, theory in shown)
    print(f"  {mhz:g} MHz, {len(ports)} ports: {text}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--nec2c", default="nec2c")
    parser.add_argument("--examples", default="/usr/share/doc/xnec2c/examples")
    parser.add_argument("--as-read", action="store_true", help="without --segments-even")
    parser.add_argument("--points", action="store_true", help="print every point of the sweep")
    parser.add_argument("--algebra", type=float, metavar="MHZ", help="line theory on each program's ports at MHZ")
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
                  f"at {dr[0]:g} MHz, X {dx[1].imag - dx[2].imag:+.1f} ohms at {dx[0]:g} MHz", flush=True)
            if args.points:
                for (f, zk), (_, zn) in zip(k, n):
                    mark = "" if compare.in_band(zk, zn) else "  *"
                    shown = "none" if zk is None else f"{zk.real:9.2f} {zk.imag:+9.2f}j"
                    print(f"  {f:10.4f} MHz  KOVALEN {shown}  NEC-2 {zn.real:9.2f} {zn.imag:+9.2f}j{mark}")
            if args.algebra:
                line_algebra(args, name, args.algebra, work)
            total += len(n)
            inside_total += inside
    print(f"{inside_total} of {total} points within the band")


if __name__ == "__main__":
    main()
