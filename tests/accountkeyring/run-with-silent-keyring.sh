#!/bin/sh
# Runs a test program on a D-Bus session and an X display of its own, under a
# temporary HOME; the program starts the silent Secret Service itself. Without
# dbus-run-session or xvfb-run the program runs bare and skips.
set -eu
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v xvfb-run >/dev/null 2>&1; then
    exec "$@"
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home"
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY
JOVRA_PRIVATE_BUS=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x720x24" "$@"
