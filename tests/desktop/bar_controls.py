#!/usr/bin/python3
"""The built application flying with simhost (the simulator stand-in and the
plug-in), on an X display with the accessibility bus: every control of the
Flight Bar is a button (or a tab) on the bus with its label, can take the
keyboard's focus, and a press through the bus does what a click does: the
expand button opens the bar, each tab shows its pane (and is remembered), and
the map's zoom, weather and recentre buttons are there while the map has a
position; recentre shows once the map is dragged away and goes when pressed.

Usage: bar_controls.py BINARY SIMHOST APT_FILE FLIGHT_SCRIPT
       (inside xvfb-run and dbus-run-session)
"""
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_quit import find_app, start, wait_exit, wait_for, wait_for_registry, walk  # noqa: E402 (skips without pyatspi)

import pyatspi  # noqa: E402

TABS = ("FLIGHT", "MAP", "RUNWAYS", "REVIEW")


def bar_of(app):
    for i in range(app.childCount):
        node = app.getChildAtIndex(i)
        if node is not None and node.name == "Flight Bar":
            return node
    return None


def button(root, name, role="push button"):
    # A control of that name and role on screen.
    for node in walk(root):
        try:
            if (node.name == name and node.getRoleName() == role
                    and node.getState().contains(pyatspi.STATE_SHOWING)):
                return node
        except Exception:
            pass
    return None


def press(node):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) in ("Press", "press", "click"):
            return actions.doAction(i)
    return actions.doAction(0)


def stored_pane(home):
    try:
        with open(os.path.join(home, "XDG_CONFIG_HOME", "JOVRA Desktop", "settings.json")) as f:
            return json.load(f).get("flightBar.pane")
    except (OSError, ValueError):
        return None


def drag(x0, y0, x1, y1):
    subprocess.run(["xdotool", "mousemove", str(x0), str(y0), "mousedown", "1",
                    "mousemove", str((x0 + x1) // 2), str((y0 + y1) // 2),
                    "mousemove", str(x1), str(y1), "mouseup", "1"], check=True)


def with_bar(binary, sim, home, check):
    # The application flying with simhost: `check(bar, home)` on its Flight Bar gives
    # what is wrong, or None.
    port = wait_for(lambda: (re.findall(r"listening on UDP (\d+)", open(sim.log).read()) or [None])[0])
    if not port:
        return "simhost did not start its plug-in"
    proc = start(binary, home, {"JOVRA_PLUGIN_PORT": port})
    try:
        app = find_app(proc.pid)
        if app is None:
            return "the application did not appear on the accessibility bus"
        bar = wait_for(lambda: bar_of(app))
        if bar is None:
            return "no Flight Bar on the accessibility bus"
        return check(bar, home)
    finally:
        if proc.poll() is None:
            proc.terminate()
            wait_exit(proc)


def expand(bar):
    # Opens the bar: its tabs by name, and what is wrong, if anything.
    opener = wait_for(lambda: button(bar, "Expand \u2014 Ctrl+Alt+E"))
    if opener is None:
        return {}, "no Expand button on the bar"
    press(opener)
    tabs = {name: wait_for(lambda: button(bar, name, "page tab")) for name in TABS}
    missing = [name for name, node in tabs.items() if node is None]
    return tabs, f"tabs not on the bus by name after Expand: {missing}" if missing else None


def controls(bar, home):
    tabs, problem = expand(bar)
    if problem:
        return problem
    for name, node in tabs.items():
        if not node.getState().contains(pyatspi.STATE_FOCUSABLE):
            return f"the {name} tab cannot take the keyboard"
    for name in ("RUNWAYS", "MAP"):
        press(tabs[name])
        if not wait_for(lambda: stored_pane(home) == name.lower()):
            return f"pressing {name} did not show its pane (stored: {stored_pane(home)!r})"

    # The map's buttons, once the plug-in's first position is in.
    buttons = {}
    for name in ("Zoom in", "Zoom out", "Weather, tap for METAR"):
        buttons[name] = wait_for(lambda: button(bar, name), 60)
        if buttons[name] is None:
            return f"the map shows no {name!r} button"
        if not buttons[name].getState().contains(pyatspi.STATE_FOCUSABLE):
            return f"the map's {name!r} button cannot take the keyboard"
    if button(bar, "Recentre on aircraft") is not None:
        return "the recentre button shows before the map was moved"
    for name in ("Zoom in", "Zoom out", "Weather, tap for METAR"):
        press(buttons[name])

    # Dragged far from the aircraft, the map explores; recentre brings it back.
    zoom = buttons["Zoom in"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = zoom.x - 150, zoom.y
    drag(x, y, x - 200, y - 60)
    recentre = wait_for(lambda: button(bar, "Recentre on aircraft"), 20)
    if recentre is None:
        return "dragging the map away showed no recentre button"
    press(recentre)
    if not wait_for(lambda: button(bar, "Recentre on aircraft") is None, 20):
        return "pressing recentre left the map exploring"

    press(tabs["REVIEW"])
    if not wait_for(lambda: stored_pane(home) == "review"):
        return "pressing REVIEW did not show the review"
    return None


class Simhost:
    def __init__(self, simhost, apt, script, folder):
        self.log = os.path.join(folder, "simhost.log")
        env = dict(os.environ, ORVANEBRIDGE_PORT="0", AVAHI_COMPAT_NOWARN="1")
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen([simhost, "--realtime", "--apt", apt, script], env=env,
                                         stdout=subprocess.DEVNULL, stderr=log)

    def stop(self):
        self.proc.terminate()
        wait_exit(self.proc)


def main(check=controls):
    binary, simhost, apt, script = sys.argv[1:5]
    if not wait_for_registry():
        print("the accessibility registry did not start")
        sys.exit(1)
    with tempfile.TemporaryDirectory() as home:
        sim = Simhost(simhost, apt, script, home)
        try:
            problem = with_bar(binary, sim, home, check)
        finally:
            sim.stop()
    print(problem or "ok")
    sys.exit(1 if problem else 0)


if __name__ == "__main__":
    main()
