#!/usr/bin/env python3
"""The user's clipboard on GNOME Shell, for tests: a small GTK window of the
test's own that reads the clipboard as any other program sees it, or copies
a text there as the user would. Mutter has no data-control protocol, and a
Wayland client reaches the clipboard only while it has the keyboard focus:
the window waits for it (GNOME gives a new window the focus), acts, and goes.

Usage: gnome_clipboard_hand.py paste          prints the clipboard's text
       gnome_clipboard_hand.py copy TEXT      owns TEXT until stopped
Exits with 1 when the window never got the focus or the clipboard had no
text.
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

FOCUS_TIMEOUT_MS = 5000


def main():
    mode = sys.argv[1]
    window = Gtk.Window(title="kivra-clipboard-hand")
    window.set_default_size(200, 100)

    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    status = {"code": 1, "acted": False}

    def on_focus(_widget, _event):
        if status["acted"]:
            return False
        status["acted"] = True
        if mode == "paste":
            text = clipboard.wait_for_text()
            if text is not None:
                sys.stdout.write(text)
                status["code"] = 0
            Gtk.main_quit()
        else:
            clipboard.set_text(sys.argv[2], -1)
            clipboard.store()
            status["code"] = 0
            print("copied", flush=True)
            window.hide()
        return False

    def on_timeout():
        if not status["acted"]:
            print("gnome_clipboard_hand.py: the window never got the focus", file=sys.stderr)
            Gtk.main_quit()
        return False

    window.connect("focus-in-event", on_focus)
    window.connect("destroy", Gtk.main_quit)
    GLib.timeout_add(FOCUS_TIMEOUT_MS, on_timeout)
    window.show_all()
    Gtk.main()
    return status["code"]


if __name__ == "__main__":
    sys.exit(main())
