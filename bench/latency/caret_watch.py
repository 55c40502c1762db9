#!/usr/bin/python3
"""Follows an application's caret over AT-SPI without asking it anything
while it works: the text of its showing multi-line view is read once, then
every caret-moved event it sends is turned into a line number.

Usage: caret_watch.py APP_NAME
Prints "ready LINE" once the view is found, then "MS LINE" for every caret
event (MS: CLOCK_MONOTONIC in milliseconds, the clock of std::steady_clock),
and "line LINE" when a line "?" is read on stdin (the caret asked for once).
"""
import os
import sys
import time
import threading

import pyatspi
from gi.repository import GLib


def text_views(accessible, depth=0):
    if accessible is None or depth > 40:
        return
    try:
        states = accessible.getState()
        if depth > 0 and not states.contains(pyatspi.STATE_SHOWING):
            return
        if (accessible.getRole() == pyatspi.ROLE_TEXT
                and states.contains(pyatspi.STATE_MULTI_LINE)):
            yield accessible
        children = list(accessible)
    except Exception:
        return
    for child in children:
        yield from text_views(child, depth + 1)


def find_view(wanted):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or (app.name or "").lower() != wanted:
            continue
        views = list(text_views(app))
        focused = [v for v in views if v.getState().contains(pyatspi.STATE_FOCUSED)]
        for view in focused + views:
            return view
    return None


def main():
    wanted = sys.argv[1].lower()
    view = None
    deadline = time.monotonic() + 30
    while view is None and time.monotonic() < deadline:
        view = find_view(wanted)
        if view is None:
            time.sleep(0.2)
    if view is None:
        print("no view", flush=True)
        return 1
    text = view.queryText()
    whole = text.getText(0, -1)
    starts = [0]
    for i, c in enumerate(whole):
        if c == "\n":
            starts.append(i + 1)

    def line_of(offset):
        lo, hi = 0, len(starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if starts[mid] <= offset:
                lo = mid
            else:
                hi = mid - 1
        return lo

    out = sys.stdout
    lock = threading.Lock()

    def say(line):
        with lock:
            out.write(line + "\n")
            out.flush()

    def on_caret(event):
        ms = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0
        # The find field's caret moves too: only the document's view counts.
        if event.source != view:
            return
        say("%.2f %d" % (ms, line_of(event.detail1)))

    pyatspi.Registry.registerEventListener(on_caret, "object:text-caret-moved")
    say("ready %d" % line_of(text.caretOffset))

    def on_stdin(source, condition):
        line = sys.stdin.readline()
        if not line:
            pyatspi.Registry.stop()
            return False
        if line.strip() == "?":
            try:
                say("line %d" % line_of(view.queryText().caretOffset))
            except Exception:
                say("line -1")
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_stdin)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
