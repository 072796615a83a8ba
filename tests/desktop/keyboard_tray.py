#!/usr/bin/python3
"""The built application on an X display with a window manager, a tray host
and the accessibility bus: F10 opens the first menu of the main window's menu
bar and Alt+T the Tracking menu; the tray icon's tooltip says the state; a click
on the icon (the host's Activate) brings a minimised main window back, restored
and in front, and a second click puts it away.

Usage: keyboard_tray.py BINARY   (inside xvfb-run and dbus-run-session)
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_quit import SKIP, find_app, frame_active, main_under_window_manager, start, wait_exit, wait_for, walk, x  # noqa: E402 (skips without pyatspi)

import pyatspi  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

if not shutil.which("openbox"):
    print("skip: no window manager (openbox) to minimise and restore windows")
    sys.exit(SKIP)

ITEM = "org.kde.StatusNotifierItem"


def main_window(pid):
    # The window the window manager frames (not a hidden helper window of the toolkit's).
    for window in x("xdotool", "search", "--pid", str(pid), "--name", "^JOVRA Desktop$").split():
        if "=" in x("xprop", "-id", window, "_NET_FRAME_EXTENTS"):
            return window
    return None


def activate(window):
    # Asked again until the window manager has it in front: a request made while
    # it is still framing the window is dropped.
    def attempt():
        subprocess.run(["xdotool", "windowactivate", window], capture_output=True)
        return x("xdotool", "getactivewindow") == window
    return wait_for(attempt)


def wm_state(window):
    # "Normal", "Iconic" or "Withdrawn" (hidden): the state the window manager sees.
    out = x("xprop", "-id", window, "WM_STATE")
    for state in ("Normal", "Iconic", "Withdrawn"):
        if f"window state: {state}" in out:
            return state
    return "Withdrawn"


def open_menu(app):
    # The popup on screen, by its title: popups hang under their menu-bar items.
    for node in walk(app):
        try:
            if node.getRoleName() == "popup menu" and node.getState().contains(pyatspi.STATE_SHOWING):
                return node.name or "?"
        except Exception:
            pass
    return None


def key(*keys):
    # Real key presses (XTEST) into the focused window: Qt ignores sent events.
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


class TrayHost:
    def __init__(self):
        here = os.path.dirname(os.path.abspath(__file__))
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(here, "tray_host.py")],
                                     stdout=subprocess.PIPE, text=True)
        self.ready = self.proc.stdout.readline().strip() == "ready"

    def item(self):
        line = self.proc.stdout.readline().split()
        return (line[1], line[2]) if len(line) == 3 and line[0] == "item" else None

    def stop(self):
        self.proc.terminate()
        wait_exit(self.proc)


def run(binary, home):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    host = TrayHost()
    if not host.ready:
        return "the tray host could not start"
    proc = start(binary, home)
    try:
        app = find_app(proc.pid)
        if app is None:
            return "the application did not appear on the accessibility bus"
        service_path = host.item()
        if not service_path:
            return "the tray icon did not register with the tray host"
        service, path = service_path

        def item_call(method, *args):
            return bus.call_sync(service, path, ITEM, method, GLib.Variant("(ii)", args), None,
                                 Gio.DBusCallFlags.NONE, 10000, None)

        tip = bus.call_sync(service, path, "org.freedesktop.DBus.Properties", "Get",
                            GLib.Variant("(ss)", (ITEM, "ToolTip")), None, Gio.DBusCallFlags.NONE, 10000,
                            None).unpack()[0]
        if "JOVRA Desktop \u2014 Not tracking" not in tip:
            return f"the tray tooltip does not say the state: {tip!r}"

        window = wait_for(lambda: main_window(proc.pid))
        if not window or not wait_for(lambda: wm_state(window) == "Normal"):
            return "no main window found by xdotool"
        if not activate(window) or not wait_for(lambda: frame_active(app)):
            return "the main window could not be brought to the front"

        # F10 opens the first menu, Alt+T the Tracking menu; Escape closes each.
        for keys, title in ((("F10",), "JOVRA Desktop"), (("alt+t",), "Tracking")):
            key(*keys)
            shown = wait_for(lambda: open_menu(app))
            if shown != title:
                return f"{'+'.join(keys)} opened {shown!r}, not the {title} menu"
            key("Escape")
            if not wait_for(lambda: open_menu(app) is None):
                return f"Escape left the {title} menu open"
            # A menu bar left in keyboard mode by the first Escape lets go with a second.
            if keys == ("F10",):
                key("Escape")

        subprocess.run(["xdotool", "windowminimize", "--sync", window], check=False)
        if not wait_for(lambda: wm_state(window) == "Iconic"):
            return f"the window manager did not minimise the main window ({wm_state(window)})"
        item_call("Activate", 0, 0)
        if not wait_for(lambda: wm_state(window) == "Normal"):
            return f"activating the tray icon left the main window {wm_state(window)}"
        if not wait_for(lambda: x("xdotool", "getactivewindow") == window):
            return "activating the tray icon did not bring the main window to the front"
        item_call("Activate", 0, 0)
        if not wait_for(lambda: wm_state(window) == "Withdrawn"):
            return "activating the tray icon with the window in front did not put it away"
        item_call("Activate", 0, 0)
        if not wait_for(lambda: wm_state(window) == "Normal"):
            return "activating the tray icon did not bring the hidden main window back"
        return None
    finally:
        if proc.poll() is None:
            proc.terminate()
            wait_exit(proc)
        host.stop()


if __name__ == "__main__":
    main_under_window_manager(run)
