#!/usr/bin/env python3
"""Checks the include graph of the program's folders.

The folders stand in floors, bottom up:
  platform (real types, settings, numbers; console, widgets, graphics)
  model    (the problem state and its rules)
  solver, results (one floor)
  files, screens (the engine's files | every dialogue and display; one floor)
  front, batch (program entry and main menu | the batch program; one floor)
An include may reach its own floor or a lower one, never a higher one, and the
folders must form no loop (so of solver and results only one may include the
other, and of files and screens).

The second rule keeps the engine free of the screen: no file of the engine
(model, solver, results, files, and platform but its screen services) and
none of the batch program, which links the engine alone, includes a header
of screens/ (the Context among them) or of a screen service of platform/
(console, prompts, graphics, printer and their kin). The screen services are
the ones CMakeLists.txt lists in KOVALEN_SCREEN_SERVICES, the list that also
decides which sources go into the screens library.

Prints every offending include and exits 1; exits 0 when clean.
"""

import re
import sys
from pathlib import Path

FLOORS = {"platform": 0, "model": 1, "solver": 2, "results": 2, "files": 3, "screens": 3, "front": 4, "batch": 4}
# The folders whose files may include the screen: the screens themselves and
# the interactive programs' entry and menu.
SCREEN_FOLDERS = {"screens", "front"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/([^"]+)"')
SERVICES = re.compile(r"set\(KOVALEN_SCREEN_SERVICES\s+([^)]*)\)")


def screen_services(root: Path) -> set:
    """The stems of platform's screen services, as CMakeLists.txt lists them."""
    m = SERVICES.search((root / "CMakeLists.txt").read_text(encoding="utf-8"))
    if not m:
        sys.exit("include check: CMakeLists.txt has no set(KOVALEN_SCREEN_SERVICES ...)")
    return set(m.group(1).split())


def is_screen_file(folder: str, path: Path, services: set) -> bool:
    return folder in SCREEN_FOLDERS or (folder == "platform" and path.stem in services)


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    services = screen_services(root)
    faults = []
    edges = {}  # folder -> {included folder: first place}
    for folder in FLOORS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            engine = not is_screen_file(folder, path, services)
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target, name = m.group(1), m.group(2)
                place = f"{path.relative_to(root)}:{number}"
                if target not in FLOORS:
                    faults.append(f"{place}: includes {target}/, which is not part of the program")
                    continue
                if FLOORS[target] > FLOORS[folder]:
                    faults.append(f"{place}: {folder}/ includes {target}/, a higher floor")
                if engine and target in SCREEN_FOLDERS:
                    faults.append(f"{place}: {path.relative_to(root)} needs no screen but includes {target}/{name}")
                elif engine and target == "platform" and Path(name).stem in services:
                    faults.append(f"{place}: {path.relative_to(root)} needs no screen but includes the screen service "
                                  f"platform/{name}")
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
    print("include check: no upward include, no loop, no screen in the engine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
