#!/usr/bin/python3
"""The built application on an X display with no tray host and the
accessibility bus on: every command is in the main window's menu bar, no
accessible text shows the key symbols of other systems, and the menu's Quit
(through its Ctrl+Q shortcut, and through the accessibility action) ends the
application with exit status 0.

Usage: menu_quit.py BINARY   (inside xvfb-run and dbus-run-session)
"""
import os
import subprocess
import sys
import tempfile
import time

SKIP = 77
FOREIGN_SYMBOLS = ("\u2303", "\u2325", "\u2318")

try:
    import pyatspi
except ImportError:
    print("skip: python3-pyatspi is not installed")
    sys.exit(SKIP)
if not os.environ.get("DISPLAY"):
    print("skip: no X display")
    sys.exit(SKIP)


def start(binary, home, extra_env=None):
    env = dict(os.environ)
    for var in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        env[var] = os.path.join(home, var)
        os.makedirs(env[var], mode=0o700, exist_ok=True)
    env.pop("QT_QPA_PLATFORM", None)
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["JOVRA_PLUGIN_PORT"] = "0"
    env.update(extra_env or {})
    return subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


# How long a wait for what the test expects may last: a passing run waits only as long as
# that takes; this need only outlast a brand-new, busy machine.
PATIENCE = 90


def find_app(pid, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.3)
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            yield from walk(node.getChildAtIndex(i), depth + 1)
        except Exception:
            pass


def texts(node):
    out = [node.name or "", node.description or ""]
    try:
        t = node.queryText()
        out.append(t.getText(0, t.characterCount))
    except NotImplementedError:
        pass
    except Exception:
        pass
    return out


def wait_for(what, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = what()
        if value:
            return value
        time.sleep(0.2)
    return None


def frame_active(app):
    # The main window as the application sees it: active, so its shortcuts answer.
    for i in range(app.childCount):
        try:
            node = app.getChildAtIndex(i)
            if node.name == "JOVRA Desktop" and node.getState().contains(pyatspi.STATE_ACTIVE):
                return True
        except Exception:
            pass
    return False


def wait_exit(proc, seconds=PATIENCE):
    try:
        return proc.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


def stop(proc):
    # Ends an application the test started, when it still runs.
    if proc.poll() is None:
        proc.terminate()
        wait_exit(proc)


def run(binary, quit_by):
    with tempfile.TemporaryDirectory() as home:
        proc = start(binary, home)
        try:
            app = find_app(proc.pid)
            if app is None:
                return f"the application did not appear on the accessibility bus"
            nodes = list(walk(app))
            roles = {n.getRoleName() for n in nodes}
            if "menu bar" not in roles:
                return f"no menu bar in the accessibility tree (roles: {sorted(roles)})"
            for n in nodes:
                for text in texts(n):
                    if any(s in text for s in FOREIGN_SYMBOLS):
                        return f"accessible text shows a foreign key symbol: {text!r}"
            names = [n.name for n in nodes]
            for needed in ("Settings\u2026", "Quit JOVRA Desktop", "Start Tracking", "Center View",
                           "Show Flight Bar", "Lean & Depth", "JOVRA Desktop Help & Support",
                           "Send Feedback\u2026", "Check for Updates\u2026", "Sign In\u2026"):
                if needed not in names:
                    return f"menu entry {needed!r} is not in the accessibility tree"
            windows = [app.getChildAtIndex(i).name for i in range(app.childCount)]
            if "Flight Bar" not in windows:
                return f"the Flight Bar is not in the accessibility tree (windows: {windows})"
            if not any("Ctrl+Alt+N" in n.description for n in nodes):
                return "no tooltip names Ctrl+Alt+N"

            # The Flight Bar is on every workspace: _NET_WM_DESKTOP 0xFFFFFFFF.
            bar = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), "--name",
                                  "^Flight Bar$"], capture_output=True, text=True).stdout.split()
            if not bar:
                return "no Flight Bar window found by xdotool"
            desktops = [subprocess.run(["xprop", "-id", w, "_NET_WM_DESKTOP"], capture_output=True,
                                       text=True).stdout.strip() for w in bar]
            if not any(d.endswith("= 4294967295") for d in desktops):
                return f"the Flight Bar is not on every workspace: {desktops}"

            if quit_by == "shortcut":
                window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(proc.pid), "--name",
                                         "^JOVRA Desktop$"], capture_output=True, text=True).stdout.split()
                if not window:
                    return "no main window found by xdotool"
                subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=False)
                # Keys reach the window's shortcuts once the application has it active.
                if not wait_for(lambda: frame_active(app)):
                    return "the main window did not become active"
                # A real key press (XTEST) in the focused window: Qt ignores sent events.
                subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], check=True)
            else:
                quit_item = next(n for n in nodes if n.name == "Quit JOVRA Desktop" and n.getRoleName() == "menu item")
                quit_item.queryAction().doAction(0)
            status = wait_exit(proc)
            if status is None:
                return f"Quit ({quit_by}) did not end the application"
            if status != 0:
                return f"Quit ({quit_by}) ended the application with status {status}"
            return None
        finally:
            if proc.poll() is None:
                proc.terminate()
                wait_exit(proc)


def wait_for_registry(seconds=PATIENCE):
    # The accessibility bus and its registry start on demand; an application that
    # comes up while they are still starting may never register, so they go first.
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            pyatspi.Registry.getDesktop(0).childCount
            return True
        except Exception:
            time.sleep(0.3)
    return False


def x(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout.strip()


def main_under_window_manager(run):
    """Runs run(binary, home) with openbox framing and placing the windows, prints its
    verdict and exits with it."""
    binary = sys.argv[1]
    if not wait_for_registry():
        print("the accessibility registry did not start")
        sys.exit(1)
    with tempfile.TemporaryDirectory() as home:
        wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # The window manager owns the screen before the application maps a window.
            if not wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in x("xprop", "-root",
                                                                             "_NET_SUPPORTING_WM_CHECK")):
                print("the window manager did not start")
                sys.exit(1)
            problem = run(binary, home)
        finally:
            wm.terminate()
            wait_exit(wm)
    print(problem or "ok")
    sys.exit(1 if problem else 0)


def main():
    binary = sys.argv[1]
    if not wait_for_registry():
        print("the accessibility registry did not start")
        sys.exit(1)
    failures = []
    for quit_by in ("shortcut", "menu"):
        problem = run(binary, quit_by)
        print(f"{quit_by}: {problem or 'ok'}")
        if problem:
            failures.append(problem)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
