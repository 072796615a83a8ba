#!/usr/bin/python3
"""The built application on a 1366 x 768 X display with a window manager: with the
Flight Bar pinned open (the menu's "Pin Panel Open"), the feedback window and the
About box open clear of it, framed as the window manager frames them. Signed in
(to an account service of the test's own), the feedback form, too tall to be clear
of the bar there, stays wholly on the screen with Send and Cancel out from under
the bar: as the sign-in grows the open window into it, as it opens, and as Send
Another grows the thanks after Send back into it.

Usage: windows_clear.py BINARY   (inside xvfb-run and dbus-run-session)
"""
import http.server
import json
import os
import shutil
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_quit import SKIP, find_app, main_under_window_manager, start, stop, wait_for, walk, x  # noqa: E402 (skips without pyatspi)
from bar_controls import press  # noqa: E402
from window_names import entry, find, window  # noqa: E402

import pyatspi  # noqa: E402

SCREEN = (0, 0, 1366, 768)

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


def within(a, area):
    return area[0] <= a[0] and area[1] <= a[1] and a[2] <= area[2] and a[3] <= area[3]


class AccountService(http.server.BaseHTTPRequestHandler):
    """Signs any address in with any code and takes any feedback."""
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers.get("Content-Length", 0))) or b"{}")
        path = self.path.split("?")[0]
        if path == "/auth/v1/verify":
            answer = {"access_token": "access", "refresh_token": "refresh", "expires_in": 3600,
                      "user": {"id": "pilot", "email": body.get("email")}}
        elif path == "/functions/v1/account" and body.get("action") == "feedback":
            answer = {"reply_wanted": bool(body.get("reply_wanted"))}
        else:
            answer = {}
        text = json.dumps(answer).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)

    def log_message(self, *args):
        pass


def sign_in(app):
    main = window(app, "JOVRA Desktop")
    button = main and find(main, "push button", "Sign In\u2026")
    if not button:
        return "no Sign In\u2026 button in the main window"
    press(button)
    sheet = wait_for(lambda: window(app, "Account"))
    email = sheet and wait_for(lambda: entry(sheet, "Email address"))
    if not email:
        return "Sign In\u2026 opened no account sheet with an e-mail field"
    email.queryEditableText().setTextContents("pilot@example.com")
    press(wait_for(lambda: find(sheet, "push button", "Send Code")))
    code = wait_for(lambda: entry(sheet, "Code"))
    if not code:
        return "Send Code asked for no code"
    code.queryEditableText().setTextContents("123456")
    press(wait_for(lambda: find(sheet, "push button", "Sign In")))
    if not wait_for(lambda: find(sheet, "push button", "Sign Out")):
        return "the code did not sign in"
    press(find(sheet, "push button", "Done"))
    return None


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.x + e.width, e.y + e.height)


def feedback_problem(pid, app, bar, buttons, when, clear=False):
    # What keeps the feedback window showing `buttons` from lying wholly on the screen with
    # those out from under the bar (and itself too, when `clear`); None once it does. It
    # settles once the window manager has framed and moved it.
    def state():
        frame = shown(pid, "Send Feedback")
        feedback = window(app, "Send Feedback")
        found = [feedback and find(feedback, "push button", name) for name in buttons]
        if not frame or not all(found):
            return f"{when}, the feedback window does not show {buttons}"
        areas = [extents(b) for b in found]
        if (within(frame, SCREEN) and (apart(frame, bar) or not clear)
                and all(within(a, SCREEN) and apart(a, bar) for a in areas)):
            return None
        return f"{when}, the feedback window is at {frame}, its buttons {buttons} at {areas}; the bar at {bar}"
    return None if wait_for(lambda: state() is None) else state()


def item(app, name):
    for node in walk(app):
        try:
            if node.name == name and node.getRoleName() == "menu item":
                return node
        except Exception:
            pass
    return None


def run(binary, home):
    service = http.server.ThreadingHTTPServer(("127.0.0.1", 0), AccountService)
    threading.Thread(target=service.serve_forever, daemon=True).start()
    proc = start(binary, home, {"JOVRA_ACCOUNT_SERVICE_BASE_URL": f"http://127.0.0.1:{service.server_port}",
                                "JOVRA_ACCOUNT_SERVICE_PUBLISHABLE_KEY": "test-key"})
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
        for label, title in (("Send Feedback\u2026", "Send Feedback"), ("About JOVRA Desktop", "About JOVRA Desktop")):
            node = item(app, label)
            if node is None:
                return f"no menu item {label!r}"
            press(node)
            opening = wait_for(lambda: shown(proc.pid, title))
            if not opening:
                return f"{title} did not open"
            # The frame settles once the window manager has framed it.
            if not wait_for(lambda: apart(shown(proc.pid, title) or opening, bar)):
                return f"{title} opened under the Flight Bar: window {shown(proc.pid, title)}, bar {bar}"

        # Signing in turns the open feedback window into the form, which grows.
        problem = sign_in(app) or feedback_problem(proc.pid, app, bar, ("Cancel", "Send"), "signed in")
        if problem:
            return problem
        press(find(window(app, "Send Feedback"), "push button", "Cancel"))
        if not wait_for(lambda: not shown(proc.pid, "Send Feedback")):
            return "Cancel did not close the feedback window"
        press(item(app, "Send Feedback\u2026"))
        if problem := feedback_problem(proc.pid, app, bar, ("Cancel", "Send"), "opened signed in"):
            return problem
        feedback = window(app, "Send Feedback")
        entry(feedback, "Message").queryEditableText().setTextContents("The view drifts left after a while.")
        press(find(feedback, "push button", "Send"))
        if problem := feedback_problem(proc.pid, app, bar, ("Send Another", "Done"), "after Send", clear=True):
            return problem
        press(find(window(app, "Send Feedback"), "push button", "Send Another"))
        return feedback_problem(proc.pid, app, bar, ("Cancel", "Send"), "after Send Another")
    finally:
        stop(proc)
        service.shutdown()


if __name__ == "__main__":
    main_under_window_manager(run)
