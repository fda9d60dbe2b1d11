#!/usr/bin/env python3
"""Takes the README's pictures of the 3-D view: the page of the Yagi example
(a sweep of 11 points around 145 MHz) and of a real deck of xnec2c's
examples (a multiband vertical over a perfect ground, its own FR sweep), as
headless Chromium shows them, and the Yagi's two document pictures
(--plot pattern3d and --plot geometry).

usage: tools/make_view_screenshots.py BUILD_DIR   (writes docs/*-view.png, docs/yagi-*.png)
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from headless_browser import Browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DECK = "/usr/share/doc/xnec2c/examples/10-30m_MultiBand_Vertical.nec"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    batch = os.path.join(os.path.abspath(sys.argv[1]), "kovalen-batch")
    docs = os.path.join(ROOT, "docs")
    with tempfile.TemporaryDirectory() as work:
        # Run where the inputs lie, by their bare names: the pictures name
        # their files, and no folder of this machine.
        shutil.copy(os.path.join(ROOT, "examples", "yagi.dat"), work)
        shutil.copy(DECK, work)
        deck = os.path.basename(DECK)
        pages = {
            "yagi-view.png": ["yagi.dat", "--view", "--sweep", "140:150:11"],
            "multiband-vertical-view.png": [deck, "--view"],
        }
        with Browser(1200, 800) as b:
            for picture, arguments in pages.items():
                page = os.path.join(work, picture.replace(".png", ".html"))
                subprocess.run([batch] + arguments + ["--out", page], cwd=work, check=True, stderr=subprocess.DEVNULL)
                b.open(page)
                with open(os.path.join(docs, picture), "wb") as f:
                    f.write(b.screenshot())
                if b.problems:
                    sys.exit(f"{picture}: {b.problems}")
        for kind in ("pattern3d", "geometry"):
            subprocess.run([batch, "yagi.dat", "--plot", kind, "--out", os.path.join(docs, f"yagi-{kind}.png")],
                           cwd=work, check=True, stderr=subprocess.DEVNULL)
    print("wrote docs/yagi-view.png, docs/multiband-vertical-view.png, docs/yagi-pattern3d.png, docs/yagi-geometry.png")


if __name__ == "__main__":
    main()
