#!/bin/sh
# Runs a test program inside a D-Bus session of its own with a new, unlocked
# gnome-keyring under a temporary HOME, so it never touches the user's keyring.
# Without dbus-run-session or gnome-keyring the program runs bare and skips.
set -eu
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
    JOVRA_KEYRING=none exec "$@"
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
dbus-run-session -- sh -c '
    if printf "test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; then
        JOVRA_KEYRING=gnome exec "$@"
    fi
    JOVRA_KEYRING=none exec "$@"
' sh "$@"
