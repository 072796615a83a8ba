#!/usr/bin/env bash
# Builds the Debian package from a build, checks it with lintian and both of its
# binaries for Debian's hardening, installs it as a user would (apt-get install
# ./file.deb, as root) and checks that the installed binary answers --help with
# no display, starts on a virtual display and quits cleanly on SIGTERM.
#   Usage: tools/check-deb.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls -t "$build"/jovra-desktop_*.deb | head -n 1)"
dpkg-deb --field "$deb" Depends | grep -q "libqt6widgets6" || { echo "no library dependencies in $deb"; exit 1; }

# Neither an error nor a warning from lintian (notes for information may stand).
lintian --allow-root --fail-on error,warning "$deb"

# Stack protector, fortified libc calls, full RELRO and BIND_NOW (and PIE for the
# program) in both binaries as shipped. Control-flow protection is not part of
# Debian 12's hardening flags, so it is not asked for.
unpacked="$(mktemp -d)"
dpkg-deb -x "$deb" "$unpacked"
hardening-check --nocfprotection "$unpacked/usr/bin/jovra-desktop" \
  "$unpacked/usr/lib/jovra-desktop/OrvaneBridge/64/lin.xpl"
rm -rf "$unpacked"
# As root in CI; through sudo for a developer (as tools/install-deps.sh).
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
# No questions (CI has no terminal), no recommended extras fetched from the archive,
# and a wait rather than a failure while another apt holds the lock.
apt="$SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -qq"
$apt install --no-install-recommends "$deb" >/dev/null

home="$(mktemp -d)"
# The check leaves the machine as it found it: the package goes again afterwards.
trap 'rm -rf "$home"; $apt remove jovra-desktop >/dev/null 2>&1 || true' EXIT
# Options are answered before the program looks for a display.
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/jovra-desktop --help | grep -q "^Usage: jovra-desktop"
for var in XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME; do
  mkdir -p -m 700 "$home/$var"
  export "$var=$home/$var"
done
cat > "$home/run.sh" <<'RUN'
/usr/bin/jovra-desktop & app=$!
sleep 4
kill -0 "$app" || { echo "the installed binary did not keep running"; exit 1; }
kill -TERM "$app"
wait "$app"
RUN
xvfb-run -a -s "-screen 0 1280x800x24" bash "$home/run.sh"
echo "debian package: ok ($deb)"
