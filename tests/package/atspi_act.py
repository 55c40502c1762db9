#!/usr/bin/env python3
"""Moves an application's keyboard focus as a screen reader does, for a test
that then presses keys as the user: nothing here is user input, so the
application does not act on it.

Usage: atspi_act.py APP_NAME focus-button NAME
       atspi_act.py APP_NAME focus-list -
focus-button gives the focus to the showing push button named NAME;
focus-list gives it to the showing list with items at least 40 pixels wide
(a closed combo box's list is not showing). Exits with 1 when the object is
not there, with 3 when it has not taken the focus within a second (Qt's
list offers no focus action: a user reaches it with Tab).
"""
import sys
import time

import pyatspi


def showing(accessible, depth=0):
    """Every showing object under `accessible`."""
    if accessible is None or depth > 30:
        return
    try:
        if depth > 0 and not accessible.getState().contains(pyatspi.STATE_SHOWING):
            return
        children = list(accessible)
    except Exception:  # an object going away under us
        return
    yield accessible
    for child in children:
        yield from showing(child, depth + 1)


def focused(accessible):
    """Whether `accessible` has the keyboard focus within a second."""
    for _ in range(10):
        if accessible.getState().contains(pyatspi.STATE_FOCUSED):
            return True
        time.sleep(0.1)
    return False


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in ("focus-button", "focus-list"):
        print(__doc__, file=sys.stderr)
        return 2
    wanted, action, argument = sys.argv[1].lower(), sys.argv[2], sys.argv[3]
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name.lower() != wanted:
            continue
        for obj in showing(app):
            role = obj.getRoleName()
            if action == "focus-button" and role == "push button" and obj.name == argument:
                return 0 if obj.queryComponent().grabFocus() else 1
            if action == "focus-list" and role == "list" and obj.childCount > 0:
                first = obj.getChildAtIndex(0)
                if first is None or first.getRoleName() != "list item":
                    continue
                if first.queryComponent().getExtents(pyatspi.WINDOW_COORDS).width < 40:
                    continue
                obj.queryComponent().grabFocus()
                return 0 if focused(obj) else 3
    print("atspi_act.py: no %s %r in %r" % (action, argument, wanted), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
