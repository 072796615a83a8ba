#!/usr/bin/python3
"""The built application on a 1366 x 768 X display with a window manager: with the
Flight Bar pinned open (the menu's "Pin Panel Open"), the feedback window and the
About box open clear of it, framed as the window manager frames them.

Usage: windows_clear.py BINARY   (inside xvfb-run and dbus-run-session)
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_quit import SKIP, find_app, main_under_window_manager, start, stop, wait_for, walk, x  # noqa: E402 (skips without pyatspi)
from bar_controls import press  # noqa: E402

if not shutil.which("openbox"):
    print("skip: no window manager (openbox) to frame and place windows")
    sys.exit(SKIP)


def outer(window):
    # (left, top, right, bottom) of a window with its frame, as it shows on screen.
    info = {}
    for line in x("xwininfo", "-id", window).splitlines():
        key, _, value = line.strip().partition(":")
        info[key] = value.strip()
    try:
        left, top = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
        width, height = int(info["Width"]), int(info["Height"])
    except (KeyError, ValueError):
        return None
    extents = x("xprop", "-id", window, "_NET_FRAME_EXTENTS").partition("=")[2]
    l, r, t, b = ([int(v) for v in extents.split(",")] + [0, 0, 0, 0])[:4] if extents else (0, 0, 0, 0)
    return (left - l, top - t, left + width + r, top + height + b)


def shown(pid, title):
    # The window of that title on screen that the window manager manages (not a hidden
    # helper window of the toolkit's).
    for window in x("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", f"^{title}$").split():
        if "=" in x("xprop", "-id", window, "_NET_FRAME_EXTENTS"):
            return outer(window)
    return None


def opened(bar):
    # The bar's frame once it is open, 400 high; None before.
    return bar if bar and bar[3] - bar[1] >= 400 else None


def apart(a, b):
    return a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]


def item(app, name):
    for node in walk(app):
        try:
            if node.name == name and node.getRoleName() == "menu item":
                return node
        except Exception:
            pass
    return None


def run(binary, home):
    proc = start(binary, home)
    try:
        app = find_app(proc.pid)
        if app is None:
            return "the application did not appear on the accessibility bus"
        if not wait_for(lambda: shown(proc.pid, "JOVRA Desktop")):
            return "the main window did not appear"
        pin = item(app, "Pin Panel Open")
        if pin is None:
            return "no menu item Pin Panel Open"
        press(pin)
        bar = wait_for(lambda: opened(shown(proc.pid, "Flight Bar")))
        if not bar:
            return f"pinning did not open the Flight Bar: {shown(proc.pid, 'Flight Bar')}"
        for entry, title in (("Send Feedback\u2026", "Send Feedback"), ("About JOVRA Desktop", "About JOVRA Desktop")):
            node = item(app, entry)
            if node is None:
                return f"no menu item {entry!r}"
            press(node)
            window = wait_for(lambda: shown(proc.pid, title))
            if not window:
                return f"{title} did not open"
            # The frame settles once the window manager has framed it.
            if not wait_for(lambda: apart(shown(proc.pid, title) or window, bar)):
                return f"{title} opened under the Flight Bar: window {shown(proc.pid, title)}, bar {bar}"
        return None
    finally:
        stop(proc)


if __name__ == "__main__":
    main_under_window_manager(run)
