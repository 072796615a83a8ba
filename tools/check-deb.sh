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

# The installed documents are true of the installed package: every manual page
# the manual page refers to is on the system, every path of the package that the
# manual page or the guide names exists, and the guide names no file of the
# source tree (tools/run.sh and the like are not shipped).
man_page=/usr/share/man/man1/jovra-desktop.1.gz
readme=/usr/share/doc/jovra-desktop/README.md
[ -f "$readme" ] || { echo "$readme is not installed"; exit 1; }
man_text="$(zcat "$man_page" | sed 's/\\-/-/g')"
while read -r name section; do
  [ -n "$name" ] || continue
  man -w "$section" "$name" >/dev/null 2>&1 ||
    { echo "$man_page refers to $name($section), which is not installed"; exit 1; }
done < <(printf '%s\n' "$man_text" | sed -nE 's/^\.BR ([^ ]+) \(([0-9][a-z]*)\).*/\1 \2/p')
while read -r path; do
  [ -e "$path" ] || { echo "the installed documents name $path, which the package lacks"; exit 1; }
done < <({ printf '%s\n' "$man_text"; cat "$readme"; } |
  grep -oE '/usr/[^ `"<>()]*jovra-desktop[^ `"<>(),;]*' | sed -E 's/[.:]+$//' | sort -u)
if grep -nE '(^|[^[:alnum:]_./~-])(tools|build|bench|tests|cmake|dist)/' "$readme"; then
  echo "$readme names files of the source tree, which the package does not hold"
  exit 1
fi
if awk 'length > 80 { found = 1; print FILENAME ":" FNR ": " $0 } END { exit !found }' "$readme"; then
  echo "$readme has lines over 80 columns"
  exit 1
fi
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
