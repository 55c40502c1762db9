#!/usr/bin/env python3
"""The controls of an application's windows as AT-SPI sees them, for a test
that clicks them as a user would where the desktop gives no other way to
find them (Wayland tells a client nothing of other windows' contents).

Usage: atspi_widgets.py APP_NAME
Prints one line per showing push button, list item and label:
"ROLE<TAB>NAME<TAB>X<TAB>Y<TAB>WIDTH<TAB>HEIGHT<TAB>WINDOW<TAB>SELECTED", with
the position in the coordinates of the top-level window named WINDOW and
SELECTED "selected" for a selected list item, else "-". Exits
with 1 when the application is not on the accessibility bus.
"""
import sys

import pyatspi

ROLES = {"push button", "list item", "label"}


def walk(accessible, window, depth=0):
    if accessible is None or depth > 30:
        return
    try:
        # A closed combo box's popup list is there but not showing.
        if not accessible.getState().contains(pyatspi.STATE_SHOWING):
            return
        role = accessible.getRoleName()
        if role in ROLES:
            box = accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            name = accessible.name.replace("\t", " ").replace("\r", "").replace("\n", " ")
            selected = accessible.getState().contains(pyatspi.STATE_SELECTED)
            print("\t".join([role, name, str(box.x), str(box.y), str(box.width),
                             str(box.height), window, "selected" if selected else "-"]))
        children = list(accessible)
    except Exception:  # an object going away under us
        return
    for child in children:
        walk(child, window, depth + 1)


def main():
    wanted = sys.argv[1].lower()
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name.lower() != wanted:
            continue
        for window in app:
            walk(window, window.name)
        return 0
    print("atspi_widgets.py: %r is not on the accessibility bus" % wanted, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
