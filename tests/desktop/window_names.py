#!/usr/bin/python3
"""The built application on an X display with the accessibility bus: the main
window is a frame, and each of its controls and readouts is announced by the
words a sighted user reads beside it (the slider, the status rows, the
confidence bar, the switches), the slider's value is the multiplier shown; the
account sheet's e-mail field is named, and after "Sign-in isn't set up…" the
keyboard is back in that field, which says the problem.

Usage: window_names.py BINARY   (inside xvfb-run and dbus-run-session)
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_quit import find_app, start, stop, wait_for, wait_for_registry, walk  # noqa: E402 (skips without pyatspi)
from bar_controls import press  # noqa: E402

import pyatspi  # noqa: E402

# (role, name) of what the main window must show, with whether a description
# (the value the eye reads beside the name) must come with it.
MAIN_WINDOW = [
    ("slider", "Sensitivity", True),
    ("label", "Camera", True),
    ("label", "Face", True),
    ("label", "X-Plane", True),
    ("progress bar", "Confidence", False),
    ("check box", "Lean & depth", False),
    ("check box", "Keep on top", False),
    ("push button", "Start Tracking", False),
    ("push button", "Sign In\u2026", False),
]


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(root, role, name):
    for node in walk(root):
        try:
            if node.name == name and node.getRoleName() == role and showing(node):
                return node
        except Exception:
            pass
    return None


def window(app, name):
    for i in range(app.childCount):
        node = app.getChildAtIndex(i)
        if node is not None and node.name == name and showing(node):
            return node
    return None


def entry(root, name):
    return find(root, "text", name) or find(root, "entry", name)


def run(binary, home):
    proc = start(binary, home)
    try:
        app = find_app(proc.pid)
        if app is None:
            return "the application did not appear on the accessibility bus"
        main = wait_for(lambda: window(app, "JOVRA Desktop"))
        if main is None:
            return "no main window on the accessibility bus"
        if main.getRoleName() != "frame":
            return f"the main window is a {main.getRoleName()!r}, not a frame"
        for role, name, described in MAIN_WINDOW:
            node = find(main, role, name)
            if node is None:
                named = sorted({(n.getRoleName(), n.name) for n in walk(main) if n.name})
                return f"no {role} named {name!r} in the main window; named: {named}"
            if described and not node.description:
                return f"the {role} {name!r} does not tell its value"

        # The slider's value is the multiplier shown, 1.00× at first, in steps of 0.05: a
        # screen reader reads it with as many decimals as a step has.
        value = find(main, "slider", "Sensitivity").queryValue()
        if abs(value.currentValue - 1.0) > 1e-9 or abs(value.minimumIncrement - 0.05) > 1e-9:
            return (f"the Sensitivity slider reads {value.currentValue} in steps of "
                    f"{value.minimumIncrement}, not the 1.00\u00d7 shown")

        press(find(main, "push button", "Sign In\u2026"))
        sheet = wait_for(lambda: window(app, "Account"))
        if sheet is None:
            return "Sign In\u2026 opened no account sheet"
        email = wait_for(lambda: entry(sheet, "Email address"))
        if email is None:
            return "the account sheet's e-mail field is not named"
        email.queryEditableText().setTextContents("pilot@example.com")
        send = wait_for(lambda: find(sheet, "push button", "Send Code"))
        if send is None:
            return "no Send Code button"
        press(send)
        note = wait_for(lambda: any("isn't set up" in (n.name or "") for n in walk(sheet)))
        if not note:
            return "Send Code without a service said nothing"
        if not wait_for(lambda: email.getState().contains(pyatspi.STATE_FOCUSED), 20):
            focused = [(n.getRoleName(), n.name) for n in walk(sheet) if n.getState().contains(pyatspi.STATE_FOCUSED)]
            return f"after the problem the keyboard is not in the e-mail field but on {focused}"
        if "isn't set up" not in (email.description or ""):
            return f"the e-mail field does not say the problem: {email.description!r}"
        return None
    finally:
        stop(proc)


def main():
    if not wait_for_registry():
        sys.exit("the accessibility registry did not start")
    with tempfile.TemporaryDirectory() as home:
        problem = run(sys.argv[1], home)
    print(problem or "ok")
    sys.exit(1 if problem else 0)


if __name__ == "__main__":
    main()
