#!/usr/bin/python3
"""The built application flying with simhost, read through the accessibility bus as
a screen reader reads it: the Flight Bar is a window; its status chips are text
with their help; the tabs are tabs that say which one is shown and PIN says whether
it is on; the FLIGHT pane reads its speed and altitude, the RUNWAYS pane its
airport, wind and runways; the map has a name and reads its overlays.

Usage: bar_reading.py BINARY SIMHOST APT_FILE FLIGHT_SCRIPT
       (inside xvfb-run and dbus-run-session)
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bar_controls import button, expand, main, press  # noqa: E402 (skips without pyatspi)
from menu_quit import wait_for, walk  # noqa: E402

import pyatspi  # noqa: E402


def showing(root, role, pattern=None):
    # The nodes on screen of that role, their names matching the pattern.
    found = []
    for node in walk(root):
        try:
            if (node.getRoleName() == role and node.getState().contains(pyatspi.STATE_SHOWING)
                    and (pattern is None or re.fullmatch(pattern, node.name or ""))):
                found.append(node)
        except Exception:
            pass
    return found


def has(node, state):
    return node.getState().contains(state)


def reading(bar, home):
    if bar.getRoleName() not in ("frame", "window"):
        return f"the Flight Bar reads as a {bar.getRoleName()!r}, not a window"

    # The row's chips: tracking is off, and X-Plane is there once the plug-in reports.
    chips = wait_for(lambda: showing(bar, "label", "OFF") and showing(bar, "label", "X-PLANE"))
    if not chips:
        names = [n.name for n in showing(bar, "label")]
        return f"the status chips are not text on the bus (labels: {names})"
    off, xplane = showing(bar, "label", "OFF")[0], showing(bar, "label", "X-PLANE")[0]
    if off.description != "Not tracking \u00b7 press Start" or "X-Plane" not in xplane.description:
        return f"the chips do not carry their help: {off.description!r}, {xplane.description!r}"

    tabs, problem = expand(bar)
    if problem:
        return problem
    selected = [name for name, node in tabs.items() if has(node, pyatspi.STATE_SELECTED)]
    if selected != ["FLIGHT"]:
        return f"the shown pane is FLIGHT, yet the selected tabs are {selected}"

    pin = button(bar, "PIN", "check box")
    if pin is None or has(pin, pyatspi.STATE_CHECKED):
        return "PIN is not an unchecked check box"
    press(pin)
    if not wait_for(lambda: has(pin, pyatspi.STATE_CHECKED) and pin.name == "PINNED"):
        return "pressing PIN did not make it read as checked"

    # The instruments, once the simulator's telemetry is in.
    for pattern in (r"IAS \d+ KTS", r"ALT [\d,]+ FT", r"V/S [+-]?\d+ FPM", r"HDG \d{3}"):
        if not wait_for(lambda: showing(bar, "label", pattern), 60):
            names = [n.name for n in showing(bar, "label")]
            return f"the FLIGHT pane reads nothing like {pattern!r} (labels: {names})"

    press(tabs["RUNWAYS"])
    if not wait_for(lambda: has(tabs["RUNWAYS"], pyatspi.STATE_SELECTED)
                    and not has(tabs["FLIGHT"], pyatspi.STATE_SELECTED)):
        return "pressing RUNWAYS did not move the selection to it"
    airports = wait_for(lambda: showing(bar, "radio button", r"[A-Z0-9]+ [\d.]+ NM \d{3}T"), 60)
    if not airports or [has(a, pyatspi.STATE_CHECKED) for a in airports].count(True) != 1:
        return "the RUNWAYS pane reads no airports with the shown one checked"
    for pattern in (r"WIND AT AIRCRAFT .+", r"RWY .+ HDG \u00b0T .+ LENGTH .+ WIDTH .+ WIND .+"):
        if not wait_for(lambda: showing(bar, "label", pattern), 60):
            names = [n.name for n in showing(bar, "label")]
            return f"the RUNWAYS pane reads nothing like {pattern!r} (labels: {names})"

    press(tabs["MAP"])
    if not wait_for(lambda: [n for n in showing(bar, "canvas") if n.name == "MAP"]):
        return "the map has no name on the bus"
    if not wait_for(lambda: showing(bar, "label", r"(TRACK|NORTH) UP"), 60):
        return "the map does not read which way is up"
    weather = wait_for(lambda: button(bar, "Weather, tap for METAR"), 60)
    if weather is None or not re.fullmatch(r"(\d{3}T/\d+|CALM) .+", weather.description or ""):
        return f"the weather button does not read the wind (it reads {weather and weather.description!r})"
    return None


if __name__ == "__main__":
    main(reading)
