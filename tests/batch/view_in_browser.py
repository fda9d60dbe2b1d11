#!/usr/bin/env python3
"""The 3-D view's page in headless Chromium with the network off: it draws
without a console error or a request; the wires' box on the page is the one
of the deck's own coordinates; the slider steps through the sweep's
frequencies; the screenshot shows the structure and the pattern (each seen
by hiding the other); hovering over the source and the load names them; and
a name full of markup is shown as text, never run.

usage: view_in_browser.py KOVALEN_BATCH       (exit 77 when chromium is absent)
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from headless_browser import Browser, chromium_path, png_pixels  # noqa: E402

# A name that would run, or end the page's scripts, if it were markup.
HOSTILE = "<script>window.pwned=1</script> & \"q\" 'a' </script><img src=x onerror=window.pwned=2>"

# Two wires joined at (0.4, 0.1, 0.2): their ends span x -0.3..0.4,
# y -0.35..0.1, z 0.2..0.55. Three frequencies: 140, 145 and 150 MHz.
DECK = f"""CM {HOSTILE}
CE
GW 1 9 -0.3 0.1 0.2 0.4 0.1 0.2 0.001
GW 2 7 0.4 0.1 0.2 0.4 -0.35 0.55 0.001
GE 0
FR 0 3 0 0 140 5
EX 0 1 5 0 1 0
LD 4 2 4 4 50 0
EN
"""
BOX = ([-0.3, -0.35, 0.2], [0.4, 0.1, 0.55])
FREQUENCIES = [140 + 5 * i for i in range(3)]
WIDTH, HEIGHT = 1200, 800
BACKGROUND = (244, 245, 247)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def region(rows):
    """The view right of the panel and above the legends."""
    return [row[380:1180] for row in rows[20:600]]


def differing(a, b, tolerance=24):
    return sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) if sum(abs(x - y) for x, y in zip(pa, pb)) > tolerance)


def saturated(pixel):
    return max(pixel) - min(pixel) > 60


def text(browser, element):
    return browser.evaluate(f"document.getElementById('{element}').textContent")


def shot(browser):
    width, height, rows = png_pixels(browser.screenshot())
    check((width, height) == (WIDTH, HEIGHT), f"the screenshot is {width} x {height}")
    return region(rows)


def hover(browser, marker):
    x, y = browser.evaluate(f"(() => {{ const m = JSON.parse(document.getElementById('kovalen-data').textContent)"
                            f".markers.{marker}[0]; return window.kovalenView.screenPosition(m.x, m.y, m.z); }})()")
    browser.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y}, session=True)
    return text(browser, "tip")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if chromium_path() is None:
        print("SKIP: chromium is not installed")
        sys.exit(77)
    batch = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        deck = os.path.join(work, "bent.nec")
        with open(deck, "w") as f:
            f.write(DECK)
        page = os.path.join(work, "bent.html")
        run = subprocess.run([batch, deck, "--view", "--out", page], capture_output=True, text=True)
        check(run.returncode == 0, f"kovalen-batch --view: {run.returncode} {run.stderr}")
        monopole = os.path.join(work, "monopole.html")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "monopole.dat")
        run = subprocess.run([batch, source, "--view", "--out", monopole], capture_output=True, text=True)
        check(run.returncode == 0, f"kovalen-batch --view monopole.dat: {run.returncode} {run.stderr}")
        if failures:
            sys.exit(1)

        with Browser(WIDTH, HEIGHT) as b:
            b.open(page)
            check(b.evaluate("window.pwned") is None, "the name's script ran")
            check(b.evaluate("document.images.length") == 0, "the name made an image element")
            check(b.evaluate("document.scripts.length") == 4, "the page has other scripts than its four")
            check(text(b, "title") == HOSTILE, f"the title shows {text(b, 'title')!r}")
            check(HOSTILE in b.evaluate("document.title"), "the window's title is not the name")

            box = b.evaluate("window.kovalenView.structureBox()")
            for k in range(3):
                for got, want in ((box["min"][k], BOX[0][k]), (box["max"][k], BOX[1][k])):
                    # The drawn positions are single-precision values.
                    check(abs(got - want) <= 1e-6, f"the box on the page is {box}, the deck's {BOX}")

            check(text(b, "frequency") == f"{FREQUENCIES[0]} MHz", f"the first frequency shown is {text(b, 'frequency')}")
            b.evaluate("document.getElementById('slider').focus()")
            for i in (1, 2):
                b.call("Input.dispatchKeyEvent", {"type": "keyDown", "key": "ArrowRight", "code": "ArrowRight",
                                                  "windowsVirtualKeyCode": 39}, session=True)
                b.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": "ArrowRight", "code": "ArrowRight",
                                                  "windowsVirtualKeyCode": 39}, session=True)
                shown = text(b, "frequency")
                check(shown == f"{FREQUENCIES[i]} MHz", f"after {i} steps of the slider the page shows {shown}")

            both = shot(b)
            b.evaluate("document.getElementById('show-pattern').click()")
            structure = shot(b)
            b.evaluate("document.getElementById('show-pattern').click()")
            b.evaluate("document.getElementById('show-wires').click()")
            pattern = shot(b)
            b.evaluate("document.getElementById('show-wires').click()")
            area = len(both) * len(both[0])
            drawn = sum(1 for row in both for p in row if sum(abs(x - y) for x, y in zip(p, BACKGROUND)) > 24)
            check(drawn > 0.05 * area, f"only {drawn} of {area} pixels of the view are drawn")
            pattern_pixels = differing(both, structure)
            check(pattern_pixels > 0.05 * area, f"hiding the pattern changes only {pattern_pixels} pixels")
            wire_pixels = [p for rb, rp in zip(both, pattern) for p, q in zip(rb, rp)
                           if sum(abs(x - y) for x, y in zip(p, q)) > 24]
            check(len(wire_pixels) > 300, f"hiding the wires changes only {len(wire_pixels)} pixels")
            coloured = sum(1 for p in wire_pixels if saturated(p))
            check(coloured > 0.5 * len(wire_pixels), f"only {coloured} of the wires' pixels are coloured")
            coloured = sum(1 for row in pattern for p in row if saturated(p))
            check(coloured > 0.04 * area, f"only {coloured} of the pattern's pixels are coloured")

            tip = hover(b, "sources")
            check(tip.startswith("source 1 at pulse ") and "1 V at 0\u00b0" in tip and "Z = " in tip,
                  f"hovering over the source shows {tip!r}")
            tip = hover(b, "loads")
            check(tip.startswith("load 1 at pulse ") and "Z = 50 + j0 \u03a9" in tip,
                  f"hovering over the load shows {tip!r}")
            check(not b.problems, f"the page reported {b.problems}")

        with Browser(WIDTH, HEIGHT) as b:
            b.open(monopole)
            check(b.evaluate("getComputedStyle(document.getElementById('ground-choice')).display") != "none",
                  "the monopole's page offers no ground")
            rows = b.evaluate("Array.from(document.querySelectorAll('#values tr')).map(r => r.textContent)")
            gain = [r for r in rows if r.startswith("Largest gain")]
            # A quarter-wave monopole over a perfect ground: 5.15 dBi (nec2c).
            value = re.search(r"(-?[0-9.]+) dBi", gain[0]) if gain else None
            check(value and abs(float(value.group(1)) - 5.15) < 0.15, f"the monopole's panel shows {rows}")
            box = b.evaluate("window.kovalenView.structureBox()")
            check(box["min"][2] == 0, f"the monopole's box is {box}")
            check(not b.problems, f"the monopole's page reported {b.problems}")

    if failures:
        sys.exit(1)
    print("PASS: the 3-D view in headless Chromium")


if __name__ == "__main__":
    main()
