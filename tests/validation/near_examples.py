#!/usr/bin/env python3
"""xnec2c's example decks with near fields over a real ground, against nec2c.

Each example deck with NE or NH cards whose ground (its last GN card) is the
reflection-coefficient (GN 0) or the Sommerfeld-Norton ground (GN 2) runs
as a copy at the first frequency of its FR card, its other program cards
(GN, GD, EX, LD, TL, NT) before its NE and NH cards (nec2c executes the
cards in order, and some decks put GN after them) and without RP, through
kovalen-batch (--segments-even) and through nec2c (a black box); with
--sweep at every frequency of its FR cards instead. For every
point both give a field, the ratio of |E| and of |H| is taken; points are
counted as at two segment lengths or more from every segment (nec2c's
segmentation) or nearer, and, over GN 2, apart where nec2c takes Norton's
forms at a low elevation (beyond 0.975 wavelength from the image of some
segment and below 30 degrees seen from the image of the segments' mean
centre), where its E does not follow the Sommerfeld integrals (see the
README). Points that KOVALEN
marks (below the ground, within a wire) are counted. Two columns take the
differences of the two current bases out: the ratio of the fields divided
by the ratio of the feed currents, and the ratio of the fields over the
real ground divided by the ratio of the same points over the perfect
ground (the deck with GN 1 in place of its ground, in both programs). It asserts nothing:
the README's figures come from it.

usage: near_examples.py --program KOVALEN_BATCH [--nec2c NEC2C] [--examples DIR] [--sweep]
"""
import argparse
import csv
import io
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import first_frequency  # noqa: E402

NEC_C = 299.8  # nec2c's speed of light, m MHz


def real_ground(text):
    """The IPERF of the deck's last GN card when it is 0 or 2, else None."""
    cards = re.findall(r"^GN\s+(-?\d+)", text, re.M | re.I)
    return int(cards[-1]) if cards and int(cards[-1]) in (0, 2) else None


def near_copy(source, target, mhz, perfect=False):
    """The deck at one frequency, its program cards before NE and NH, without RP and XQ; with `perfect` over the
    perfect ground instead of its own (GN 1, no GD)."""
    head, program, near = [], [], []
    in_geometry = True
    with open(source, errors="replace") as f:
        for line in f.read().splitlines():
            card = line[:2].upper()
            if in_geometry:
                head.append(line)
                in_geometry = card != "GE"
            elif card in ("NE", "NH"):
                near.append(line)
            elif card in ("RP", "XQ", "EN", "ZO", "Z0", "PQ", "PT", "FR") or (perfect and card == "GD"):
                continue
            elif perfect and card == "GN":
                program.append("GN 1")
            else:
                program.append(line)
    with open(target, "w") as f:
        f.write("\n".join(head + [f"FR 0 1 0 0 {mhz} 0"] + program + near + ["EN"]) + "\n")


def nec_fields(out_path):
    """nec2c's segments (centre, length, unit direction), its near rows {(MHz, E|H, x, y, z): magnitude} and the
    |I| of its first source at each frequency {MHz: |I|}."""
    with open(out_path) as f:
        lines = f.read().splitlines()
    segments, fields, feed, mhz = [], {}, {}, None
    for i, line in enumerate(lines):
        m = re.match(r"\s*FREQUENCY\s*[:=]\s*(\S+)", line)
        if m:
            mhz = round(float(m.group(1)), 6)
        if "SEGMENTATION DATA" in line and not segments:
            for row in lines[i + 6:]:
                w = row.split()
                if len(w) < 11 or not w[0].isdigit():
                    break
                x, y, z, length, alpha, beta = (float(v) for v in w[1:7])
                a, b = math.radians(alpha), math.radians(beta)
                segments.append(((x, y, z), length, (math.cos(a) * math.cos(b), math.cos(a) * math.sin(b), math.sin(a))))
        if "ANTENNA INPUT PARAMETERS" in line:
            w = lines[i + 3].split()
            feed[mhz] = abs(complex(float(w[4]), float(w[5])))
        for key, title in (("E", "NEAR ELECTRIC FIELDS"), ("H", "NEAR MAGNETIC FIELDS")):
            if title in line:
                started = False
                for row in lines[i + 1:]:
                    w = row.split()
                    if len(w) == 9 and re.fullmatch(r"-?\d+\.\d+", w[0]):
                        started = True
                        point = tuple(round(float(v), 3) for v in w[:3])
                        fields[(mhz, key) + point] = math.sqrt(sum(float(w[3 + 2 * c]) ** 2 for c in range(3)))
                    elif started or "FIELDS" in row or "DATA CARD" in row:
                        break
    return segments, fields, feed


def kovalen_feed_currents(program, deck):
    """|I| of the first source at each frequency in kovalen-batch's source table {MHz: |I|}."""
    run = subprocess.run([program, deck, "--segments-even", "--table", "source", "--format", "csv"],
                         capture_output=True, text=True, check=True)
    feed = {}
    for row in csv.DictReader(io.StringIO(run.stdout)):
        feed.setdefault(round(float(row["frequency_mhz"]), 6), abs(complex(float(row["i_re"]), float(row["i_im"]))))
    return feed


def distance_to_segment(p, seg, mirrored=False):
    (cx, cy, cz), length, (ux, uy, uz) = seg
    if mirrored:
        cz, uz = -cz, -uz
    d = (p[0] - cx, p[1] - cy, p[2] - cz)
    t = max(-length / 2, min(length / 2, d[0] * ux + d[1] * uy + d[2] * uz))
    e = (d[0] - t * ux, d[1] - t * uy, d[2] - t * uz)
    return math.sqrt(e[0] ** 2 + e[1] ** 2 + e[2] ** 2), e


def sweep_frequencies(text):
    """The frequencies (MHz) of the deck's first FR card: linear (type 0) or multiplicative (type 1) steps."""
    m = re.search(r"^FR\s+(\S+)\s+(\S+)\s+\S+\s+\S+\s+(\S+)\s+(\S+)", text, re.M | re.I)
    kind, count, first, step = int(m.group(1)), max(int(m.group(2)), 1), float(m.group(3)), float(m.group(4))
    return [first * step ** i if kind == 1 else first + i * step for i in range(count)]


def compare_row(row, ground, segments, centre, nec, feeds, far, near, norton, scaled, marked, points, ratios):
    """One point of kovalen-batch's near table against nec2c's, into the lists (and the ratio of the two fields at
    each point two segments or more from the wires, not apart, into `ratios`); the counts of marked points and
    points after it."""
    p = tuple(round(float(row[c]), 3) for c in ("x_m", "y_m", "z_m"))
    f = round(float(row["frequency_mhz"]), 6)
    wavelength = NEC_C / f
    points += 1
    if row["error"]:
        return marked + 1, points
    worst = worst_scaled = None
    for key in ("E", "H"):
        if (f, key) + p not in nec or not row.get(key.lower() + "_abs") or f not in feeds:
            continue
        n, k = nec[(f, key) + p], float(row[key.lower() + "_abs"])
        if n < 1e-9:
            continue  # a field zero by symmetry: no ratio
        ratio = abs(k / n - 1)
        if ground == 2 and key == "E":
            reach = max(distance_to_segment(p, s, True)[0] for s in segments)
            elevation = math.degrees(math.atan2(p[2] + centre[2], math.hypot(p[0] - centre[0], p[1] - centre[1])))
            if reach > 0.975 * wavelength and elevation < 30:
                norton.append(ratio)
                continue
        worst = ratio if worst is None else max(worst, ratio)
        if all(distance_to_segment(p, s)[0] >= 2 * s[1] for s in segments):
            ratios[(f, key) + p] = k / n
        r = abs(k / n / feeds[f] - 1)
        worst_scaled = r if worst_scaled is None else max(worst_scaled, r)
    if worst is None:
        return marked, points
    clear = all(distance_to_segment(p, s)[0] >= 2 * s[1] for s in segments)
    (far if clear else near).append(worst)
    if clear:
        scaled.append(worst_scaled)
    return marked, points


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--nec2c", default="nec2c")
    parser.add_argument("--examples", default="/usr/share/doc/xnec2c/examples")
    parser.add_argument("--sweep", action="store_true", help="every frequency of the deck's FR cards")
    args = parser.parse_args()
    print("| deck | ground | MHz | points | marked | at 2 segments or more: within 5 %, median, largest "
          "| nearer: within 15 %, largest | GN 2, nec2c's Norton at low elevation: points, largest "
          "| feed current, KOVALEN / NEC-2 | at 2 segments or more per feed current: median, largest "
          "| at 2 segments or more against the same over the perfect ground: median, largest |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as work:
        for name in sorted(os.listdir(args.examples)):
            if not name.endswith(".nec"):
                continue
            text = open(os.path.join(args.examples, name), errors="replace").read()
            ground = real_ground(text)
            if ground is None or not re.search(r"^N[EH]\s", text, re.M | re.I):
                continue
            mhz = first_frequency.first_frequency(text)
            frequencies = sweep_frequencies(text) if args.sweep else [mhz]
            far, near, norton, marked, points, scaled, feeds = [], [], [], 0, 0, [], {}
            real_ratios, perfect_ratios = {}, {}
            refusal = None
            for f in frequencies:
                for perfect in (False, True):
                    deck = os.path.join(work, name)
                    near_copy(os.path.join(args.examples, name), deck, f, perfect)
                    out = os.path.join(work, name + ".out")
                    subprocess.run([args.nec2c, "-i", deck, "-o", out], capture_output=True)
                    segments, nec, nec_feed = nec_fields(out)
                    run = subprocess.run([args.program, deck, "--segments-even", "--table", "near", "--format", "csv"],
                                         capture_output=True, text=True)
                    if run.returncode != 0:
                        refusal = run.stderr.strip().splitlines()[-1]
                        break
                    kovalen_feed = kovalen_feed_currents(args.program, deck)
                    these = {g: kovalen_feed[g] / nec_feed[g] for g in kovalen_feed if g in nec_feed}
                    centre = [sum(s[0][i] for s in segments) / len(segments) for i in range(3)]
                    if perfect:
                        lists, counts = ([], [], [], []), [0, 0]
                        for row in csv.DictReader(io.StringIO(run.stdout)):
                            counts = compare_row(row, 1, segments, centre, nec, these, *lists, *counts, perfect_ratios)
                        continue
                    feeds.update(these)
                    for row in csv.DictReader(io.StringIO(run.stdout)):
                        marked, points = compare_row(row, ground, segments, centre, nec, feeds, far, near, norton,
                                                     scaled, marked, points, real_ratios)
                if refusal is not None:
                    break
            if refusal is not None:
                print(f"| {name} | GN {ground} | {mhz:g} | kovalen-batch refuses it: {refusal} | | | | | | | |")
                continue
            against = sorted(abs(real_ratios[k] / perfect_ratios[k] - 1) for k in real_ratios if k in perfect_ratios)
            far.sort()
            scaled.sort()
            f5 = f"{sum(r < 0.05 for r in far)} of {len(far)}, {100 * far[len(far) // 2]:.1f} %, " \
                 f"{100 * far[-1]:.1f} %" if far else "none"
            n15 = f"{sum(r < 0.15 for r in near)} of {len(near)}, {100 * max(near):.1f} %" if near else "none"
            nn = f"{len(norton)}, {100 * max(norton):.0f} %" if norton else "none"
            sc = f"{100 * scaled[len(scaled) // 2]:.1f} %, {100 * scaled[-1]:.1f} %" if scaled else "none"
            ag = f"{100 * against[len(against) // 2]:.1f} %, {100 * against[-1]:.1f} %" if against else "none"
            spread = f"{min(feeds.values()):.3f}" if len(feeds) == 1 else \
                f"{min(feeds.values()):.3f} to {max(feeds.values()):.3f}"
            where = f"{min(feeds):g} to {max(feeds):g} ({len(feeds)})" if args.sweep else f"{mhz:g}"
            print(f"| {name} | GN {ground} | {where} | {points} | {marked} | {f5} | {n15} | {nn} | {spread} | {sc} "
                  f"| {ag} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
