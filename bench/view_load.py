#!/usr/bin/env python3
"""The size and load time of the 3-D view's page in headless Chromium: a
synthetic model of 2,000 pulses (20 wires of 101 segments) with a pattern
every degree (181 x 361 directions), at one frequency and at 11, written by
build/check/bench/../view_page; and the pages kovalen-batch writes for the
Yagi example. The load time is from the start of navigation until the page
has drawn (its body's data-rendered attribute), the smallest and the median
of RUNS loads, each in a fresh tab of one browser.

usage: bench/view_load.py BUILD_DIR [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from headless_browser import Browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as work:
        pages = {}
        for name, arguments in (("2,000 pulses, 181 x 361, 1 point", ["20", "101", "181", "361", "1"]),
                                ("2,000 pulses, 181 x 361, 11 points", ["20", "101", "181", "361", "11"])):
            path = os.path.join(work, f"synthetic{len(pages)}.html")
            subprocess.run([os.path.join(build, "view_page"), path] + arguments, check=True, stdout=subprocess.DEVNULL)
            pages[name] = path
        yagi = os.path.join(work, "yagi.html")
        subprocess.run([os.path.join(build, "kovalen-batch"), os.path.join(ROOT, "examples", "yagi.dat"), "--view",
                        "--sweep", "140:150:11", "--out", yagi], check=True, stderr=subprocess.DEVNULL)
        pages["yagi.dat, 37 x 72, 11 points"] = yagi
        load = os.getloadavg()
        print(f"3-D view pages in headless Chromium, {runs} loads each; load average {load[0]:.2f}")
        for name, path in pages.items():
            times = []
            for _ in range(runs):
                with Browser(1200, 800) as b:
                    times.append(b.open(path, drawn_timeout=120))
                    problems = b.problems
                if problems:
                    sys.exit(f"{name}: {problems}")
            size = os.path.getsize(path)
            print(f"  {name:38s} {size / 1e6:6.2f} MB   smallest {min(times):5.2f} s   median {statistics.median(times):5.2f} s")


if __name__ == "__main__":
    main()
