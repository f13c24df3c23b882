#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader sees of the running program, read over the AT-SPI bus.

    atspi.py dump                       every window of the program: role, name, children
    atspi.py wait ROLE NAME [SECONDS]   waits until an object with this role and name shows
    atspi.py has WINDOW ROLE NAME...    fails unless the window (by name) holds each
                                        ROLE NAME pair (role as AT-SPI names it: "push button")
    atspi.py lacks WINDOW TEXT          fails if any object of the window has this name
    atspi.py value WINDOW NAME          prints "value min max" of the named spin button
    atspi.py extents WINDOW [NAME]      prints "x y w h" on the screen of the window, or of the
                                        first object of it with this name
    atspi.py describe WINDOW            prints the window's description
    atspi.py focused                    prints "role:name" of the focused object
    atspi.py keys KEY...                types the keys with xdotool and prints "role:name" of
                                        each object that took the focus meanwhile (menus are
                                        not children of the program: a reader meets them so)

Every application named "scratchwell" on the bus counts (a second instance too).
"""
import subprocess
import sys
import time

import pyatspi


def programs():
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in desktop if app is not None and app.name == "scratchwell"]


def walk(node, depth=0, limit=14):
    if node is None or depth > limit:
        return
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    # Tables can be large: their first rows are enough for a reader's view.
    for i in range(min(count, 60)):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, limit)


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return "?"


def windows():
    found = []
    for app in programs():
        try:
            found += [app.getChildAtIndex(i) for i in range(app.childCount)]
        except Exception:
            pass
    return found


def window_named(name):
    for w in windows():
        if w is not None and w.name == name:
            return w
    return None


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def main(argv):
    what = argv[1] if len(argv) > 1 else "dump"
    if what == "dump":
        for w in windows():
            for node, depth in walk(w):
                print("  " * depth + f"{role(node)}: {node.name!r}" + ("" if showing(node) else " (hidden)"))
        return 0
    if what == "wait":
        wanted_role, wanted_name = argv[2], argv[3]
        limit = time.time() + float(argv[4] if len(argv) > 4 else 15)
        while time.time() < limit:
            for w in windows():
                for node, _ in walk(w):
                    if role(node) == wanted_role and node.name == wanted_name:
                        return 0
            time.sleep(0.2)
        print(f"no {wanted_role} {wanted_name!r}", file=sys.stderr)
        return 1
    if what == "has":
        w = window_named(argv[2])
        if w is None:
            print(f"no window {argv[2]!r}; windows: {[x.name for x in windows() if x]}", file=sys.stderr)
            return 1
        found = {(role(n), n.name) for n, _ in walk(w) if showing(n) or n is w}
        missing = [(argv[i], argv[i + 1]) for i in range(3, len(argv) - 1, 2) if (argv[i], argv[i + 1]) not in found]
        if missing:
            print(f"{argv[2]!r} lacks {missing}; has {sorted(found)}", file=sys.stderr)
            return 1
        return 0
    if what == "lacks":
        w = window_named(argv[2])
        if w is None:
            print(f"no window {argv[2]!r}", file=sys.stderr)
            return 1
        hits = [role(n) for n, _ in walk(w) if n.name == argv[3] and showing(n)]
        if hits:
            print(f"{argv[2]!r} shows {argv[3]!r} as {hits}", file=sys.stderr)
            return 1
        return 0
    if what == "value":
        w = window_named(argv[2])
        for node, _ in walk(w):
            if role(node) == "spin button" and node.name == argv[3]:
                v = node.queryValue()
                print(f"{v.currentValue:g} {v.minimumValue:g} {v.maximumValue:g}")
                return 0
        print(f"no spin button {argv[3]!r}", file=sys.stderr)
        return 1
    if what == "extents":
        w = window_named(argv[2])
        if w is None:
            return 1
        target = w
        if len(argv) > 3:
            target = next((n for n, _ in walk(w) if n.name == argv[3]), None)
            if target is None:
                print(f"nothing named {argv[3]!r}", file=sys.stderr)
                return 1
        e = target.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(e.x, e.y, e.width, e.height)
        return 0
    if what == "describe":
        w = window_named(argv[2])
        if w is None:
            return 1
        print(w.description)
        return 0
    if what == "focused":
        for w in windows():
            for node, _ in walk(w):
                try:
                    if node.getState().contains(pyatspi.STATE_FOCUSED):
                        print(f"{role(node)}:{node.name}")
                        return 0
                except Exception:
                    pass
        return 1
    if what == "keys":
        from gi.repository import GLib
        seen = []

        def focused(event):
            if event.detail1 == 1:
                try:
                    seen.append(f"{event.source.getRoleName()}:{event.source.name}")
                except Exception:
                    pass

        def type_keys():
            subprocess.run(["xdotool", "key", "--delay", "150"] + argv[2:], check=False)
            GLib.timeout_add(1200, lambda: pyatspi.Registry.stop() or False)
            return False

        pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
        GLib.timeout_add(300, type_keys)
        pyatspi.Registry.start()
        print("\n".join(seen))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
