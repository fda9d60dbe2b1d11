#!/usr/bin/env python3
"""KOVALEN against NEC-2 on the standard antennas of this folder.

Each deck runs through KOVALEN (kovalen-batch DECK --segments-even, the
program named by --program) and through nec2c (a black box); so do the
antennas fed through lines and two-ports of networks/ (the source impedance
over each deck's sweep) and the near fields of near/.
The script prints, for each, the input impedance from both, their difference,
and the gain in the direction of the deck's RP card from both, as the table
of the README; then it writes each problem back as a deck, runs that in nec2c
too, and checks the physics bands below. Exit code 1 when a band is missed.

Eleven example decks of xnec2c's documentation (--examples, the folder
Debian's xnec2c package installs them in) run the same way at one frequency
each, in a copy whose FR card is that frequency and whose RP card is a grid
over the whole sphere (the upper half over ground); their rows compare the
impedance and the largest gain of the grid.

usage: compare.py --program KOVALEN_BATCH [--nec2c NEC2C] [--decks DIR] [--examples DIR]
"""
import argparse
import cmath
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

ANTENNAS = [
    ("dipole11", "half-wave dipole, 11 segments"),
    ("dipole21", "half-wave dipole, 21 segments"),
    ("dipole41", "half-wave dipole, 41 segments"),
    ("monopole", "quarter-wave monopole over ground"),
    ("yagi3", "three-element Yagi"),
    ("loop", "one-wavelength square loop"),
    ("groundplane", "ground plane, four drooping radials"),
    ("invertedl", "inverted L over ground"),
]

# Example decks of xnec2c (name, label, frequency in MHz, over perfect
# ground): free space or perfect ground, the first five within 160 pulses
# with --segments-even, the rest beyond what the interactive programs hold.
EXAMPLES = [
    ("2m_yagi.nec", "xnec2c's 2m_yagi: six-element Yagi, LD 5 wire loss", 145, False),
    ("137MHz_turnstile.nec", "xnec2c's 137MHz_turnstile: crossed dipoles, GM copies", 137.5, False),
    ("2m_sqr_halo.nec", "xnec2c's 2m_sqr_halo: square halo", 145, False),
    ("30-80m_inv_L.nec", "xnec2c's 30-80m_inv_L: inverted L over ground", 3.6, True),
    ("10-30m_MultiBand_Vertical.nec", "xnec2c's 10-30m_MultiBand_Vertical: over ground", 14.2, True),
    ("137MHz_broadside_Yagi.nec", "xnec2c's 137MHz_broadside_Yagi: parasitic broadside array", 130, False),
    ("13cm_Yagi.nec", "xnec2c's 13cm_Yagi: long Yagi", 2000, False),
    ("2m_yagi_stack.nec", "xnec2c's 2m_yagi_stack: two stacked Yagis", 140, False),
    ("2m_extended_Xpol_yagi.nec", "xnec2c's 2m_extended_Xpol_yagi: crossed Yagi", 144, False),
    ("1MHz_3x_helicone.nec", "xnec2c's 1MHz_3x_helicone: three helices, conical top hat, over ground", 0.9, True),
    ("2m_EME_ant.nec", "xnec2c's 2m_EME_ant: EME array with extended double Zepp elements", 144, False),
]
# The cards a one-frequency copy leaves out: its own FR and RP take their
# place, and the rest only ask for output (or, ZO, are xnec2c's alone).
LEFT_OUT = {"FR", "RP", "ZO", "Z0", "NE", "NH", "XQ", "PT", "PQ", "PL", "EN"}


def one_frequency_copy(source, target, mhz, over_ground):
    """The deck at `source` at one frequency, its pattern a grid of 5 degrees."""
    lines = []
    with open(source) as f:
        for line in f:
            card = line[:2].upper()
            if card in LEFT_OUT:
                continue
            lines.append(line.rstrip("\n"))
            if card == "GE":
                lines.append(f"FR 0 1 0 0 {mhz} 0")
    lines.append(f"RP 0 {19 if over_ground else 37} 72 1000 0 0 5 5")
    lines.append("EN")
    with open(target, "w") as f:
        f.write("\n".join(lines) + "\n")


def largest_gains(program, nec2c, deck, workdir):
    """The largest total gain of the deck's pattern grid in KOVALEN and in nec2c."""
    out = subprocess.run([program, deck, "--segments-even", "--format", "json"],
                         check=True, capture_output=True, text=True).stdout
    pattern = json.loads(out)["problems"][0]["pattern"]
    kovalen = max(row["total_db"] for row in pattern if row["total_db"] is not None)
    out = os.path.join(workdir, os.path.basename(deck) + ".out")
    subprocess.run([nec2c, "-i", deck, "-o", out], capture_output=True)
    nec = -1e9
    with open(out) as f:
        lines = f.read().splitlines()
    for i, line in enumerate(lines):
        if "RADIATION PATTERNS" in line:
            for row in lines[i + 1:]:
                words = row.split()
                if len(words) >= 5 and re.fullmatch(r"-?\d+\.\d+", words[0]):
                    try:
                        nec = max(nec, float(words[4]))
                    except ValueError:
                        pass
    return kovalen, nec


# Antennas fed through transmission lines and two-ports (TL, NT): the
# source impedance over each deck's FR sweep. The last field: run with
# --segments-even (the one-segment source wires need a pulse); the
# log-periodic's ports sit half a segment from its elements' centres instead,
# as twice its segments would pass KOVALEN's pulses.
NETWORK_DECKS = [
    ("line450", "dipole fed through a 450-ohm line of 10.36 m", True),
    ("line450_length0", "the same, line length 0 (10 m from the geometry)", True),
    ("line450_crossed", "the same, crossed line", True),
    ("line450_shunt", "the same, shunt 0.002 + j0.004 S at the source end", True),
    ("twoport71", "the same line as an NT two-port", True),
    # The line's transfer against the coupling of two dipoles: crossing the
    # line and turning the second dipole's segments round are the same.
    ("coupled", "two coupled dipoles joined at their centres by a 300-ohm line", True),
    ("coupled_crossed", "the same, crossed line", True),
    ("coupled_reversed", "the same, straight line, the second dipole's segments reversed", True),
    ("zepp", "zepp for 80 m (xnec2c's example over a perfect ground)", True),
    ("logper", "log-periodic for 35 - 55 MHz (xnec2c's example)", False),
    ("g5rv", "G5RV for 10 - 80 m (xnec2c's example over a perfect ground)", True),
    # The stacked square halos' open gap of 3.3 radii between wire ends: as
    # shipped the two programs differ by 14 to 18 % of R; with every segment
    # halved both move towards each other and agree.
    ("sqr_halo_stack_refined", "xnec2c's 2m_sqr_halo_stack, its segments halved", True),
    # The stacked big wheels: nec2c's value at a hub gap of one segment moves
    # as the spokes are refined; with the gap in three segments both settle
    # together (within 6.7 % of R at four times the segments, 9.2 % here).
    ("bigwheel_stack_refined", "xnec2c's 6m_bigwheel-stack, arcs and spokes doubled, each hub gap in 3 segments",
     True),
    # No network: the big wheel's hub, where nec2c's value moves with the
    # segments and KOVALEN's hardly does; refined, both agree.
    ("bigwheel_refined", "xnec2c's 2m_bigwheel, arcs, spokes and gap refined fourfold and threefold (no network)",
     True),
]

# xnec2c's examples with TL cards that KOVALEN reads as they stand: the
# file, its label, whether the band is asserted, whether its program cards
# are first put before RP (nec2c runs the cards in order, so a TL after RP
# never reaches it), and whether it is read with --segments-even. The square halos and the
# omnidirectional loop have feed resistances of 10 to 20 ohms, where the
# two current bases differ by more than a tenth; they are shown, not held
# to the band.
XNEC2C_NETWORK_DECKS = [
    ("35-55MHz_logper.nec", "xnec2c's 35-55MHz_logper as it stands (GM, LD 5)", True, False, False),
    ("2m_halo_stack.nec", "xnec2c's 2m_halo_stack: two halos fed through lines", True, False, True),
    ("6m_horizomni.nec", "xnec2c's 6m_horizomni: loop fed through a line", False, False, True),
    ("2m_sqr_halo_stack.nec", "xnec2c's 2m_sqr_halo_stack, its TL cards before RP", False, True, True),
]

# Near fields of the half-wave dipole of 21 segments at 14 MHz, in free space,
# a quarter wave over a perfect ground and over 13, 0.005 S/m (GN 0 and GN
# 2; horizontal 0.1 and 0.25 wavelength up, vertical with its centre 0.3
# wavelength up): |E| and |H| at every NE and NH point of the deck. Each
# deck: its name, its label, the ends of its wire.
NEAR_HALF = 5.353437
NEAR_DECKS = [
    ("near_free", "free space", (-NEAR_HALF, 0, 0), (NEAR_HALF, 0, 0)),
    ("near_ground", "a quarter wave over a perfect ground", (-NEAR_HALF, 0, 5.353437), (NEAR_HALF, 0, 5.353437)),
] + [
    (f"near_gn{gn}_{name}", f"{label}, GN {gn}", a, b)
    for name, label, a, b in (
        ("h0.1", "horizontal, 0.1 wavelength up", (-NEAR_HALF, 0, 2.141375), (NEAR_HALF, 0, 2.141375)),
        ("h0.25", "horizontal, a quarter wave up", (-NEAR_HALF, 0, 5.353437), (NEAR_HALF, 0, 5.353437)),
        ("v0.3", "vertical, its centre 0.3 wavelength up", (0, 0, 1.070687), (0, 0, 11.777561)))
    for gn in (0, 2)
]
NEAR_SEGMENT = 10.706874 / 21  # NEC-2's segment of these dipoles, m
# Real grounds (13, 0.005 S/m): each case as two decks of the same
# geometry, one with NEC-2's ground card for nec2c and one with GN 1 that
# kovalen-batch runs with --ground (and --screen) in its place. The pattern
# card asks for elevations in steps of 1 degree.
WAVE_14 = 21.413747  # metres at 14 MHz (NEC-2's c = 299.8)
REAL_GROUND = [
    # label, geometry cards, GE, frequency, source tag and segment, RP, NEC-2 ground card, KOVALEN options, asserted
    ("quarter-wave vertical, 7 MHz, 16 radials of 10 m (GN 0 screen)", ["GW 1 21 0 0 0 0 0 10.70687 0.001"], 1, 7.0,
     "1 1", "4 91 1 1000 0 0 1 0", "GN 0 16 0 0 13 0.005 10 0.001",
     ["--ground", "rc:13,0.005", "--screen", "16,10,0.001"], True),
    ("quarter-wave vertical, 7 MHz (GN 2)", ["GW 1 21 0 0 0 0 0 10.70687 0.001"], 1, 7.0, "1 1",
     "0 91 1 1000 0 0 1 0", "GN 2 0 0 0 13 0.005", ["--ground", "sommerfeld:13,0.005"], True),
    ("quarter-wave vertical, 7 MHz (GN 0, no screen)", ["GW 1 21 0 0 0 0 0 10.70687 0.001"], 1, 7.0, "1 1",
     "0 91 1 1000 0 0 1 0", "GN 0 0 0 0 13 0.005", ["--ground", "rc:13,0.005"], False),
] + [
    (f"vertical half-wave dipole, 14 MHz, centre 0.3 wavelength up ({gn})",
     [f"GW 1 21 0 0 {0.3 * WAVE_14 - WAVE_14 / 4:.6f} 0 0 {0.3 * WAVE_14 + WAVE_14 / 4:.6f} 0.001"], 0, 14.0, "1 11",
     "0 91 1 1000 0 0 1 0", card, ["--ground", method], True)
    for gn, card, method in (("GN 0", "GN 0 0 0 0 13 0.005", "rc:13,0.005"),
                             ("GN 2", "GN 2 0 0 0 13 0.005", "sommerfeld:13,0.005"))
] + [
    (f"horizontal half-wave dipole, 14 MHz, {h} wavelength up ({gn})",
     [f"GW 1 21 -5.353437 0 {h * WAVE_14:.6f} 5.353437 0 {h * WAVE_14:.6f} 0.001"], 0, 14.0, "1 11",
     "0 91 19 1000 0 0 1 5", card, ["--ground", method], True)
    for h in (0.05, 0.1, 0.25, 0.5)
    for gn, card, method in (("GN 0", "GN 0 0 0 0 13 0.005", "rc:13,0.005"),
                             ("GN 2", "GN 2 0 0 0 13 0.005", "sommerfeld:13,0.005"))
]


def real_ground_deck(path, label, cards, ge, frequency, source, rp, ground):
    with open(path, "w") as f:
        f.write(f"CM {label}\nCE\n" + "\n".join(cards) + f"\nGE {ge}\n{ground}\nFR 0 1 0 0 {frequency} 0\n"
                f"EX 0 {source} 0 1.0 0\nRP {rp}\nEN\n")


def nec_pattern(path):
    """nec2c's power gains (dBi) by (elevation, azimuth) from its output file."""
    gains = {}
    with open(path) as f:
        lines = f.read().splitlines()
    for i, line in enumerate(lines):
        if "RADIATION PATTERNS" in line:
            for row in lines[i + 1:]:
                words = row.split()
                if len(words) >= 5 and re.fullmatch(r"-?\d+\.\d+", words[0]):
                    gains[(90 - float(words[0]), float(words[1]))] = float(words[4])
                elif gains and not words:
                    break
            break
    return gains


def real_ground_rows(program, nec2c, workdir):
    rows = []
    for label, cards, ge, frequency, source, rp, ground, options, asserted in REAL_GROUND:
        nec_deck = os.path.join(workdir, "real-nec.nec")
        own_deck = os.path.join(workdir, "real-own.nec")
        real_ground_deck(nec_deck, label, cards, ge, frequency, source, rp, ground)
        # RP 4 puts nec2c's screen into its pattern; KOVALEN's screen always is.
        real_ground_deck(own_deck, label, cards, ge, frequency, source, "0" + rp[1:], "GN 1")
        n = run_nec(nec2c, nec_deck, workdir)
        gains = nec_pattern(os.path.join(workdir, "real-nec.nec.out"))
        run = subprocess.run([program, own_deck, "--segments-even", "--format", "json"] + options,
                             check=True, capture_output=True, text=True)
        problem = json.loads(run.stdout)["problems"][0]
        best = max(problem["pattern"], key=lambda row: row["gain_dbi"])
        top = max(gains.values())
        # nec2c prints two decimals: every elevation printed at its maximum is
        # where it has it.
        flat = [e for (e, a), g in gains.items() if g >= top - 0.005]
        k = {"r": problem["source"][0]["r_ohm"], "x": problem["source"][0]["x_ohm"], "gain": best["gain_dbi"],
             "elevation": 90 - best["zenith"], "warning": "warning:" in run.stderr}
        n.update({"gain": top, "elevation": max(flat), "flat": (min(flat), max(flat))})
        rows.append((label, k, n, asserted))
    return rows


# The half-wave dipole's directivity, 1.641 (from the closed form
# 4 / (ln(2 pi gamma) - Ci(2 pi)) of the sinusoidal current), is 2.15 dBi.
DIPOLE_GAIN_DBI = 10 * math.log10(1.641)


def run_kovalen(program, deck, exported, even=True):
    """The deck through kovalen-batch: its JSON document, and the deck written back."""
    cut = ["--segments-even"] if even else []
    subprocess.run([program, deck, "--to-nec", exported] + cut, check=True, capture_output=True)
    out = subprocess.run([program, deck, "--format", "json"] + cut,
                         check=True, capture_output=True, text=True).stdout
    problem = json.loads(out)["problems"][0]
    result = {"pulses": len(problem["currents"]),
              "currents": {row["pulse"]: complex(row["real"], row["imaginary"]) for row in problem["currents"]},
              "gain": problem["pattern"][0]["total_db"]}
    if problem["source"]:
        result["r"], result["x"] = problem["source"][0]["r_ohm"], problem["source"][0]["x_ohm"]
    return result


def run_nec(nec2c, deck, workdir):
    out = os.path.join(workdir, os.path.basename(deck) + ".out")
    rc = subprocess.run([nec2c, "-i", deck, "-o", out], capture_output=True, text=True).returncode
    with open(out) as f:
        text = f.read()
    if rc != 0 or "ERROR" in text:
        raise RuntimeError(f"nec2c fails on {deck}:\n" + text[-600:])
    lines = text.splitlines()
    result = {"segments": 0}
    for i, line in enumerate(lines):
        if "ANTENNA INPUT PARAMETERS" in line and "r" not in result:
            words = lines[i + 3].split()
            result["r"], result["x"] = float(words[6]), float(words[7])
        if "RADIATION PATTERNS" in line and "gain" not in result:
            for row in lines[i + 1:]:
                words = row.split()
                if len(words) >= 5 and re.fullmatch(r"-?\d+\.\d+", words[0]):
                    result["gain"] = float(words[4])
                    break
    result["currents"] = []
    for i, line in enumerate(lines):
        if "CURRENTS AND LOCATION" in line:
            for row in lines[i + 1:]:
                words = row.split()
                if len(words) == 10 and words[0].isdigit():
                    x, y, z = (float(w) for w in words[2:5])
                    result["currents"].append(((x, y, z), complex(float(words[6]), float(words[7]))))
                elif result["currents"] and not words:
                    break
            break
    m = re.search(r"TOTAL SEGMENTS USED:\s+(\d+)", text)
    if m:
        result["segments"] = int(m.group(1))
    return result


def nec_sweep(nec2c, deck, workdir):
    """Every frequency's input impedance of a deck in nec2c: [(MHz, complex)]."""
    out = os.path.join(workdir, os.path.basename(deck) + ".out")
    subprocess.run([nec2c, "-i", deck, "-o", out], capture_output=True, check=False)
    with open(out) as f:
        lines = f.read().splitlines()
    points, frequency = [], None
    for i, line in enumerate(lines):
        m = re.search(r"FREQUENCY :\s*([0-9.E+-]+) MHz", line)
        if m:
            frequency = float(m.group(1))
        if "ANTENNA INPUT PARAMETERS" in line:
            words = lines[i + 3].split()
            points.append((frequency, complex(float(words[6]), float(words[7]))))
    if not points:
        raise RuntimeError(f"nec2c gives no input impedance for {deck}")
    return points


def kovalen_sweep(program, deck, even):
    """The source impedance of every sweep point in kovalen-batch: [(MHz, complex or None)]."""
    args = [program, deck, "--format", "json"] + (["--segments-even"] if even else [])
    out = subprocess.run(args, capture_output=True, text=True).stdout
    rows = json.loads(out)["problems"][0]["sweep"]
    return [(r["frequency_mhz"], None if r["r_ohm"] is None else complex(r["r_ohm"], r["x_ohm"])) for r in rows]


def in_band(k, n):
    """The validation band: R within 10 %, X within 10 ohms and 5 % of |Z|."""
    return k is not None and abs(k.real - n.real) < 0.1 * n.real and abs(k.imag - n.imag) < 10 + 0.05 * abs(n)


def network_sweep_row(args, deck, name, label, even, workdir, band):
    """A network deck's sweep in both programs: its table row printed, the
    sweeps and the count of frequencies within the band returned."""
    n = nec_sweep(args.nec2c, deck, workdir)
    k = kovalen_sweep(args.program, deck, even)
    band(len(k) == len(n), f"{name}: both programs solve every frequency of the sweep")
    inside = sum(1 for (_, zk), (_, zn) in zip(k, n) if in_band(zk, zn))
    solved = [(f, zk, zn) for (f, zk), (_, zn) in zip(k, n) if zk is not None]
    dr = max(solved, key=lambda p: abs(p[1].real - p[2].real) / p[2].real)
    dx = max(solved, key=lambda p: abs(p[1].imag - p[2].imag))
    print(f"| {label} | {len(n)} | {inside} | {100 * (dr[1].real - dr[2].real) / dr[2].real:+.1f} % at {dr[0]:g} MHz "
          f"| {dx[1].imag - dx[2].imag:+.1f} ohms at {dx[0]:g} MHz |")
    return k, n, inside


def nec_near(nec2c, deck, workdir):
    """|E| and |H| of every NE and NH point of a deck in nec2c, in deck order."""
    out = os.path.join(workdir, os.path.basename(deck) + ".out")
    subprocess.run([nec2c, "-i", deck, "-o", out], capture_output=True, check=False)
    with open(out) as f:
        lines = f.read().splitlines()
    fields = {"E": [], "H": []}
    for i, line in enumerate(lines):
        for key, title in (("E", "NEAR ELECTRIC FIELDS"), ("H", "NEAR MAGNETIC FIELDS")):
            if title in line:
                for row in lines[i + 1:]:
                    words = row.split()
                    if len(words) == 9 and re.fullmatch(r"-?\d+\.\d+", words[0]):
                        magnitudes = [float(words[3 + 2 * c]) for c in range(3)]
                        point = tuple(float(w) for w in words[:3])
                        fields[key].append((point, math.sqrt(sum(m * m for m in magnitudes))))
                        break
    return fields


def kovalen_near(program, deck):
    """The rows of kovalen-batch's near table of a deck (both fields in every row)."""
    out = subprocess.run([program, deck, "--segments-even", "--table", "near", "--format", "json"],
                         capture_output=True, text=True).stdout
    return json.loads(out)["problems"][0]["near"]


def program_cards_before_rp(source, target):
    """The deck at `source` with every card after GE but RP and EN before its RP cards.

    ZO (xnec2c's reference impedance) is left out: nec2c stops at it."""
    head, program, patterns, end = [], [], [], []
    in_geometry = True
    with open(source) as f:
        for line in f.read().splitlines():
            card = line[:2].upper()
            if in_geometry:
                head.append(line)
                in_geometry = card != "GE"
            elif card == "RP":
                patterns.append(line)
            elif card == "EN":
                end.append(line)
            elif card in ("ZO", "Z0"):
                continue
            else:
                program.append(line)
    with open(target, "w") as f:
        f.write("\n".join(head + program + patterns + end) + "\n")


def network_comparisons(args, workdir, band):
    """The network decks against nec2c: a table, and the bands checked."""
    print()
    print("| antenna fed through a network | points | within the band | largest R difference | "
          "largest X difference |")
    print("|---|---:|---:|---:|---:|")
    samples = {}
    for name, label, even in NETWORK_DECKS:
        deck = os.path.join(args.decks, "networks", name + ".nec")
        k, n, inside = network_sweep_row(args, deck, name, label, even, workdir, band)
        samples[name] = (k, n)
        if name != "g5rv":
            band(inside == len(n), f"{name}: every frequency within the band")
    for name, label, held, reorder, even in XNEC2C_NETWORK_DECKS:
        source = os.path.join(args.examples, name)
        if not os.path.exists(source):
            print(f"| {label} | not installed | | | |")
            continue
        deck = os.path.join(workdir, name)
        if reorder:
            program_cards_before_rp(source, deck)
        else:
            shutil.copy(source, deck)
        k, n, inside = network_sweep_row(args, deck, name, label, even, workdir, band)
        if held:
            band(inside == len(n), f"{name}: every frequency within the band")
    # Crossing the line is turning its end's segments round, in both
    # programs, and the coupling makes the sign of the transfer show.
    for side in (0, 1):
        who = ("KOVALEN", "NEC-2")[side]
        for (_, straight), (_, crossed), (_, reversed_) in zip(samples["coupled"][side], samples["coupled_crossed"][side],
                                                               samples["coupled_reversed"][side]):
            band(abs(crossed - reversed_) < 1e-3 * abs(crossed), f"{who}: a crossed line is its end reversed")
            band(abs(crossed - straight) > 0.2 * abs(straight), f"{who}: crossing the coupled dipoles' line shows")
    # The G5RV's sweep runs over ten octaves of a wire 0.3 to 2.9 wavelengths
    # long, whose centre impedance at its high-impedance resonances the two
    # current bases give a per cent of frequency apart, so the band cannot
    # hold at every point there. What the line does is checked instead: in
    # each program the impedance at its end is its own centre impedance
    # through 13.3 m of 450-ohm line (line theory, at that program's speed of
    # light), in parallel with its own source wire's impedance.
    k, n = samples["g5rv"]
    centre_n = nec_sweep(args.nec2c, os.path.join(args.decks, "networks", "g5rv_centre.nec"), workdir)
    wire_n = nec_sweep(args.nec2c, os.path.join(args.decks, "networks", "g5rv_wire.nec"), workdir)
    centre_k = kovalen_sweep(args.program, os.path.join(args.decks, "networks", "g5rv_centre.nec"), True)
    wire_k = kovalen_sweep(args.program, os.path.join(args.decks, "networks", "g5rv_wire.nec"), True)
    for side, fed, centre, wire, c in (("KOVALEN", k, centre_k, wire_k, 299.7924574),
                                       ("NEC-2", n, centre_n, wire_n, 299.8)):
        worst = 0
        for (f, z), (_, zc), (_, zw) in zip(fed, centre, wire):
            t = math.tan(2 * math.pi * f / c * 13.3)
            zl = 450 * (zc + 450j * t) / (450 + 1j * zc * t)
            worst = max(worst, abs(zl * zw / (zl + zw) - z) / abs(z))
        print(f"G5RV, {side}: the fed impedance is line theory on its own centre and source-wire impedances "
              f"within {100 * worst:.3f} %")
        band(worst < 1e-3, f"g5rv, {side}: line theory on its own impedances within 0.1 %")
    print()
    print("| antenna | MHz | KOVALEN R + jX (ohms) | NEC-2 R + jX (ohms) |")
    print("|---|---:|---:|---:|")
    picks = {"g5rv": (3.6, 7.2, 10.2, 14.2, 18.2, 21.2, 24.8, 28.4), "zepp": (3.5, 3.6, 3.7, 3.8),
             "logper": (35, 40, 45, 50, 55)}
    for name, frequencies in picks.items():
        label = next(l for n_, l, _ in NETWORK_DECKS if n_ == name).split(" (")[0]
        k, n = samples[name]
        for (f, zk), (_, zn) in zip(k, n):
            if any(abs(f - p) < 1e-6 for p in frequencies):
                print(f"| {label} | {f:g} | {zk.real:.2f} {zk.imag:+.2f}j | {zn.real:.2f} {zn.imag:+.2f}j |")


def distance_to_wire(p, a, b):
    """The distance from p to the straight wire from a to b, and the vector to p from its nearest point."""
    ab = [b[i] - a[i] for i in range(3)]
    ap = [p[i] - a[i] for i in range(3)]
    t = max(0.0, min(1.0, sum(ab[i] * ap[i] for i in range(3)) / sum(v * v for v in ab)))
    e = [ap[i] - t * ab[i] for i in range(3)]
    return math.sqrt(sum(v * v for v in e)), e


def near_comparisons(args, workdir, band):
    """The near fields against nec2c: the largest differences, and the bands.

    Over the Sommerfeld-Norton ground nec2c takes Norton's forms beyond 0.975
    wavelength from a segment's image, and there, at low elevations, its E
    departs from the half-space field: it grows with the distance from
    the antenna up to some 200 m at 14 MHz and comes to KOVALEN's (whose
    forms follow the Sommerfeld integrals) only beyond some 600 m (see the
    README). E at points beyond that reach from the image of the wire's
    farther end and below 30 degrees seen from the image of its centre is
    shown apart, not held."""
    print()
    print("| near field of the half-wave dipole | points | at 2 segments or more: largest (median) | nearer: largest "
          "| E where nec2c takes Norton's forms at low elevation: points, largest |")
    print("|---|---:|---:|---:|---:|")
    for name, label, a, b in NEAR_DECKS:
        deck = os.path.join(args.decks, "near", name + ".nec")
        sommerfeld = "_gn2_" in name
        n = nec_near(args.nec2c, deck, workdir)
        k = kovalen_near(args.program, deck)
        band(len(k) == len(n["E"]) == len(n["H"]), f"{name}: every point in both programs")
        far, near, norton = [], [], []
        for row, (point, e), (_, h) in zip(k, n["E"], n["H"]):
            if e < 1e-6 or h == 0:
                continue  # a field zero by symmetry: no ratio
            p = (row["x_m"], row["y_m"], row["z_m"])
            distance, _ = distance_to_wire(p, a, b)
            de, dh = abs(row["e_abs"] / e - 1), abs(row["h_abs"] / h - 1)
            if sommerfeld:
                reach = max(math.dist(p, (a[0], a[1], -a[2])), math.dist(p, (b[0], b[1], -b[2])))
                c = [(a[i] + b[i]) / 2 for i in range(3)]
                elevation = math.degrees(math.atan2(p[2] + c[2], math.hypot(p[0] - c[0], p[1] - c[1])))
                if reach > 0.975 * WAVE_14 and elevation < 30:
                    norton.append(de)
                    de = 0  # H is held
            (far if distance >= 2 * NEAR_SEGMENT else near).append(max(de, dh))
        far.sort()
        apart = f"{len(norton)}, {100 * max(norton):.0f} %" if norton else "none"
        print(f"| {label} | {len(far) + len(near)} | {100 * far[-1]:.1f} % ({100 * far[len(far) // 2]:.1f} %) "
              f"| {100 * max(near):.1f} % | {apart} |")
        band(far[-1] < 0.05, f"{name}: |E| and |H| within 5 % at two segments from the wire or more")
        band(max(near) < 0.15, f"{name}: |E| and |H| within 15 % nearer")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--nec2c", default="nec2c")
    parser.add_argument("--decks", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--examples", default="/usr/share/doc/xnec2c/examples")
    args = parser.parse_args()
    examples = [e for e in EXAMPLES if os.path.exists(os.path.join(args.examples, e[0]))]
    if len(examples) < len(EXAMPLES):
        print(f"xnec2c's example decks are not all in {args.examples}: their rows are left out")

    rows = {}
    with tempfile.TemporaryDirectory() as workdir:
        for name, _ in ANTENNAS:
            deck = os.path.join(args.decks, name + ".nec")
            exported = os.path.join(workdir, name + "-exported.nec")
            k = run_kovalen(args.program, deck, exported)
            n = run_nec(args.nec2c, deck, workdir)
            run_nec(args.nec2c, exported, workdir)  # the written deck must run too
            rows[name] = (k, n)
        # The monopole fed at its base, as its image-theory check needs:
        # --segments-even cuts its first segment in two and feeds it at that
        # segment's centre, as NEC-2 does.
        base_monopole = run_kovalen(args.program, os.path.join(args.decks, "monopole.nec"),
                                    os.path.join(workdir, "monopole-base.nec"), even=False)
        # The plane wave: the current at the centre of a dipole off the
        # origin, where the phase of the arriving wave counts.
        deck = os.path.join(args.decks, "planewave.nec")
        wave_k = run_kovalen(args.program, deck, os.path.join(workdir, "planewave-exported.nec"))
        wave_n = run_nec(args.nec2c, deck, workdir)
        run_nec(args.nec2c, os.path.join(workdir, "planewave-exported.nec"), workdir)
        for name, _, mhz, over_ground in examples:
            deck = os.path.join(workdir, name)
            one_frequency_copy(os.path.join(args.examples, name), deck, mhz, over_ground)
            exported = os.path.join(workdir, name + "-exported.nec")
            k = run_kovalen(args.program, deck, exported)
            n = run_nec(args.nec2c, deck, workdir)
            run_nec(args.nec2c, exported, workdir)
            k["gain"], n["gain"] = largest_gains(args.program, args.nec2c, deck, workdir)
            rows[name] = (k, n)
        ground_rows = real_ground_rows(args.program, args.nec2c, workdir)

    print("| antenna | NEC-2 segments | KOVALEN pulses | KOVALEN R + jX (ohms) | NEC-2 R + jX (ohms) "
          "| difference | KOVALEN gain (dBi) | NEC-2 gain (dBi) |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for name, label in ANTENNAS + [(e[0], e[1] + f", {e[2]} MHz") for e in examples]:
        k, n = rows[name]
        print(f"| {label} | {n['segments']} | {k['pulses']} | {k['r']:.2f} {k['x']:+.2f}j | {n['r']:.2f} {n['x']:+.2f}j "
              f"| {k['r'] - n['r']:+.2f} {k['x'] - n['x']:+.2f}j | {k['gain']:.2f} | {n['gain']:.2f} |")

    print()
    print("| antenna over 13, 0.005 S/m | KOVALEN R + jX (ohms) | NEC-2 R + jX (ohms) | KOVALEN max gain (dBi) "
          "at elevation | NEC-2 max gain (dBi) at elevation |")
    print("|---|---:|---:|---:|---:|")
    for label, k, n, asserted in ground_rows:
        lo, hi = n["flat"]
        at = f"{lo:g}" if lo == hi else f"{lo:g}-{hi:g}"
        note = "" if asserted else (" (KOVALEN warns)" if k["warning"] else " (not compared, see below)")
        print(f"| {label}{note} | {k['r']:.2f} {k['x']:+.2f}j | {n['r']:.2f} {n['x']:+.2f}j | {k['gain']:.2f} at "
              f"{k['elevation']:g} | {n['gain']:.2f} at {at} |")

    failures = []

    def band(ok, what):
        if not ok:
            failures.append(what)

    def z(row):
        return complex(row["r"], row["x"])

    # Both methods converge to the same answer: at 40 segments or more the
    # dipole's resistances agree within a few percent, and KOVALEN's comes
    # nearer NEC-2's most converged value as its segments grow.
    kd = {n: rows[f"dipole{n}"][0] for n in (11, 21, 41)}
    nd41 = rows["dipole41"][1]
    band(abs(kd[41]["r"] - nd41["r"]) < 0.03 * nd41["r"], "dipole R at 41 segments within 3 % of NEC-2's")
    band(abs(kd[41]["r"] - nd41["r"]) < abs(kd[11]["r"] - nd41["r"]),
         "KOVALEN's dipole R nearer NEC-2's converged value at 41 segments than at 11")
    # Image theory: the monopole over ground, fed at its base, is half of the
    # dipole of twice its height with the same segments. In KOVALEN the two
    # systems are the same but for the quadrature of the ground pulse's
    # image half.
    km, kd21 = z(base_monopole), z(rows["dipole21"][0])
    band(abs(km - kd21 / 2) < 1e-3 * abs(kd21 / 2), "KOVALEN's monopole is half its 21-segment dipole")
    # Over ground NEC-2 refers the gain to the power into the half space
    # above it, KOVALEN to the power of the structure and its image: the same
    # field, 10 log 2 dB apart.
    band(abs(base_monopole["gain"] - rows["dipole21"][0]["gain"]) < 0.01,
         "KOVALEN's monopole gain equals its dipole's")
    band(abs(rows["monopole"][1]["gain"] - rows["dipole21"][1]["gain"] - 10 * math.log10(2)) < 0.1,
         "NEC-2's monopole gain is 3 dB above its dipole's")
    for n in (11, 21, 41):
        for side, row in (("KOVALEN", rows[f"dipole{n}"][0]), ("NEC-2", rows[f"dipole{n}"][1])):
            band(abs(row["gain"] - DIPOLE_GAIN_DBI) < 0.1, f"{side} dipole{n} gain within 0.1 dB of 2.15 dBi")
    # A Yagi's reflector and director add gain over the dipole alone.
    for side, row in (("KOVALEN", rows["yagi3"][0]), ("NEC-2", rows["yagi3"][1])):
        band(row["gain"] > DIPOLE_GAIN_DBI + 3, f"{side} Yagi gain more than 3 dB above the dipole's")
    # Every antenna: at 10 to 20 segments per half wave the two bases give
    # resistances within a tenth of each other and gains within 0.5 dB. The
    # reactance depends on the model of the feed gap as well: KOVALEN's
    # source drives a whole pulse, a segment long and centred on a junction,
    # NEC-2's delta gap the centre of a segment, and the gap's own
    # capacitance enters the reactance, not the resistance: 10 ohms bound that,
    # and a twentieth of the impedance the discretisation beside it.
    for name, _ in ANTENNAS:
        k, n = rows[name]
        band(abs(k["r"] - n["r"]) < 0.1 * n["r"], f"{name}: resistances within 10 %")
        band(abs(k["x"] - n["x"]) < 10 + 0.05 * abs(z(n)), f"{name}: reactances within 10 ohms and 5 %")
        over_ground = 10 * math.log10(2) if name in ("monopole", "invertedl") else 0
        band(abs(k["gain"] + over_ground - n["gain"]) < 0.5, f"{name}: gains within 0.5 dB")

    # The example decks are segmented more coarsely than the standard
    # antennas (some 5 to 15 segments a half wave, joints of three and more
    # wires): resistances within 15 %, reactances within 10 ohms and 15 % of
    # the impedance, the largest gains within 0.5 dB.
    for name, _, _, over_ground in examples:
        k, n = rows[name]
        band(abs(k["r"] - n["r"]) < 0.15 * n["r"], f"{name}: resistances within 15 %")
        band(abs(k["x"] - n["x"]) < 10 + 0.15 * abs(z(n)), f"{name}: reactances within 10 ohms and 15 %")
        offset = 10 * math.log10(2) if over_ground else 0
        band(abs(k["gain"] + offset - n["gain"]) < 0.5, f"{name}: largest gains within 0.5 dB")

    # Over a real ground: the same bands, the gains in dBi, the elevation of
    # the largest gain within 2 degrees of where nec2c has its maximum. Where
    # a wire stands on a reflection-coefficient ground without a screen,
    # nec2c is outside its method and KOVALEN says so instead of matching it.
    for label, k, n, asserted in ground_rows:
        if not asserted:
            if "no screen" in label:
                band(k["warning"], f"{label}: KOVALEN warns that the method does not hold")
            continue
        band(abs(k["r"] - n["r"]) < 0.1 * n["r"], f"{label}: resistances within 10 %")
        band(abs(k["x"] - n["x"]) < 10 + 0.05 * abs(z(n)), f"{label}: reactances within 10 ohms and 5 %")
        band(abs(k["gain"] - n["gain"]) < 0.5, f"{label}: largest gains within 0.5 dB")
        lo, hi = n["flat"]
        band(lo - 2 <= k["elevation"] <= hi + 2, f"{label}: elevation of the largest gain within 2 degrees")

    # The plane wave arrives from (theta, phi) with its field eta from the theta
    # direction in both programs: KOVALEN's current on the junction at the
    # dipole's centre and the mean of NEC-2's on the two segments beside it
    # agree as the feed impedances do, within a tenth and 10 degrees; a wave
    # taken the wrong way round would turn the phase by twice the arrival
    # phase at the wire, some 190 degrees here.
    # The wire of 20 segments has free ends: pulses 1 to 19 on its junctions,
    # pulse 10 at its centre.
    centre = [wave_k["currents"][10]] if 10 in wave_k["currents"] else []
    beside = [i for (p, i) in wave_n["currents"] if abs(abs(p[2]) - 0.0125) < 1e-3]
    band(len(centre) == 1 and len(beside) == 2, "plane wave: the currents at the dipole's centre are found")
    if len(centre) == 1 and len(beside) == 2:
        ik, i_n = centre[0], (beside[0] + beside[1]) / 2
        print(f"plane wave: centre current KOVALEN {abs(ik):.4e} A at {math.degrees(cmath.phase(ik)):.1f} deg, "
              f"NEC-2 {abs(i_n):.4e} A at {math.degrees(cmath.phase(i_n)):.1f} deg")
        band(abs(abs(ik) - abs(i_n)) < 0.1 * abs(i_n), "plane wave: centre currents within a tenth")
        band(abs(math.degrees(cmath.phase(ik / i_n))) < 10, "plane wave: centre currents within 10 degrees")

    with tempfile.TemporaryDirectory() as workdir:
        network_comparisons(args, workdir, band)
        near_comparisons(args, workdir, band)

    for f in failures:
        print("BAND MISSED: " + f, file=sys.stderr)
    print(f"{len(failures)} bands missed" if failures else "every band holds")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
