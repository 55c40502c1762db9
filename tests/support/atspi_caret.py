#!/usr/bin/env python3
"""Where an application's caret is, as AT-SPI sees it: an independent oracle
for tests that move the caret with synthetic keys.

Usage: atspi_caret.py APP_NAME
Prints "LINE OFFSET FOCUS CHARACTERS" of the caret in the application's
showing multi-line text view (LINE 0-based, OFFSET in characters; FOCUS
"focused" when the view has the keyboard focus, else "-"; CHARACTERS the
length of its text), or exits with 1 when the application or its view is
not found.
"""
import sys

import pyatspi


def text_views(accessible, depth=0, showing_only=True):
    """The (showing) multi-line text objects under `accessible`."""
    if accessible is None or depth > 40:
        return
    try:
        states = accessible.getState()
        # The application object itself carries no states.
        if showing_only and depth > 0 and not states.contains(pyatspi.STATE_SHOWING):
            return
        if (accessible.getRole() == pyatspi.ROLE_TEXT
                and states.contains(pyatspi.STATE_MULTI_LINE)):
            yield accessible
        children = list(accessible)
    except Exception:  # an object going away under us: not the one we want
        return
    for child in children:
        yield from text_views(child, depth + 1, showing_only)


def main():
    wanted = sys.argv[1].lower()
    seen = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None:
            seen.append(app.name)
        if app is None or app.name.lower() != wanted:
            continue
        # GTK 4.8 marks only the window as showing, not what is inside it.
        views = list(text_views(app)) or list(text_views(app, showing_only=False))
        focused = [v for v in views if v.getState().contains(pyatspi.STATE_FOCUSED)]
        for view in focused + views:
            text = view.queryText()
            offset = text.caretOffset
            before = text.getText(0, offset)
            print(before.count("\n"), offset, "focused" if focused else "-",
                  text.characterCount)
            return 0
    print("atspi_caret.py: no showing text view of %r among %r" % (wanted, seen), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
