#!/usr/bin/env python3
"""Checks the include graph of the program's folders.

The folders stand in floors, bottom up:
  platform (console, widgets, graphics, real types, settings)
  model    (the problem state and its dialogues)
  solver, results (one floor)
  files
  front, batch (program entry and main menu | the batch program; one floor)
An include may reach its own floor or a lower one, never a higher one, and the
folders must form no loop (so of solver and results only one may include the
other). Prints every offending include and exits 1; exits 0 when clean.
"""

import re
import sys
from pathlib import Path

FLOORS = {"platform": 0, "model": 1, "solver": 2, "results": 2, "files": 3, "front": 4, "batch": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]+"')


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    faults = []
    edges = {}  # folder -> {included folder: first place}
    for folder in FLOORS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                place = f"{path.relative_to(root)}:{number}"
                if target not in FLOORS:
                    faults.append(f"{place}: includes {target}/, which is not part of the program")
                    continue
                if FLOORS[target] > FLOORS[folder]:
                    faults.append(f"{place}: {folder}/ includes {target}/, a higher floor")
                if target != folder:
                    edges.setdefault(folder, {}).setdefault(target, place)
    # A loop among the folders: depth-first search over the folder edges.
    state = {}

    def visit(folder, trail):
        state[folder] = "open"
        for target, place in sorted(edges.get(folder, {}).items()):
            if state.get(target) == "open":
                loop = trail[trail.index(target):] + [target] if target in trail else [folder, target]
                faults.append(f"{place}: folders include each other in a loop: {' -> '.join(loop)}")
            elif target not in state:
                visit(target, trail + [target])
        state[folder] = "done"

    for folder in FLOORS:
        if folder not in state:
            visit(folder, [folder])
    for fault in faults:
        print(fault)
    if faults:
        print(f"include check: {len(faults)} fault(s)")
        return 1
    print("include check: no upward include, no loop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
