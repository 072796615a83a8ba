#!/usr/bin/env bash
# A demonstration, not a set-up step: JOVRA Desktop tracks a face and records a
# scored flight against simhost, the simulator stand-in, on this desktop.
#
#   bash tools/demo.sh [--webcam] [--speed N]
#
# The face is the test clip unless --webcam is given. The application starts
# tracking by itself; the demo presses Center View (Ctrl+Alt+C) with xdotool
# once a face can be seen, and prints the pilot's head angles that the plug-in
# writes. Then simhost flies a traffic circuit at Seattle-Tacoma N times faster
# than real time (default 10) while the Flight Bar follows it, and the demo
# prints where the flight was stored and its scores. The application keeps its
# settings and flights in a folder of the demo's own, not in yours.
set -euo pipefail
# Without a display, the whole demo runs on a virtual one (nothing to watch then,
# but the same run and the same report).
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${JOVRA_DEMO_XVFB:-}" ]; then
  echo "demo: no display found, running on Xvfb"
  JOVRA_DEMO_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

webcam=0
speed=10
while [ $# -gt 0 ]; do
  case "$1" in
    --webcam) webcam=1 ;;
    --speed) speed="$2"; shift ;;
    *) echo "usage: bash tools/demo.sh [--webcam] [--speed N]" >&2; exit 64 ;;
  esac
  shift
done

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target jovra-desktop OrvaneBridge simhost flight_scores

demo="$(mktemp -d /tmp/jovra-demo.XXXXXX)"
mkdir -p "$demo/config" "$demo/data"
app_pid=""
sim_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
}
trap cleanup EXIT

# simhost reads its script line by line from a pipe, so the demo sets the pace.
mkfifo "$demo/script"
ORVANEBRIDGE_PORT=0 AVAHI_COMPAT_NOWARN=1 stdbuf -oL build/simhost/simhost \
  --apt tests/fixtures/plugin/apt-small.dat - <"$demo/script" >"$demo/simhost.out" 2>"$demo/simhost.log" &
sim_pid=$!
exec 3>"$demo/script"
grep -v -e '^run ' -e '^stop' simhost/flights/circuit.txt >&3
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*listening on UDP \([0-9]*\).*/\1/p' "$demo/simhost.log" | head -n1)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "demo: simhost did not start (see $demo/simhost.log)" >&2; exit 1; }
echo "demo: simhost runs the plug-in on 127.0.0.1:$port"

export XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data"
export JOVRA_PLUGIN_PORT="$port" JOVRA_START_TRACKING=1
if [ "$webcam" = 0 ]; then
  export JOVRA_CAMERA_PIPELINE="filesrc location=\"$root/tests/fixtures/tracking/face-clip.webm\" ! decodebin ! \
videoconvert ! videoscale add-borders=true ! video/x-raw,format=NV12,width=1280,height=720,pixel-aspect-ratio=1/1"
fi
build/jovra-desktop >"$demo/app.log" 2>&1 &
app_pid=$!

# Parked, on the wall clock: 60 frames a second, the head angles every second.
head="sim/graphics/view/pilots_head_psi sim/graphics/view/pilots_head_the sim/graphics/view/pilots_head_phi"
echo "demo: the application is tracking; Center View follows (or press Ctrl+Alt+C yourself)"
echo "realtime on" >&3
for second in $(seq 15); do
  echo "frames 60 0.0166667" >&3
  echo "print $head" >&3
  # Once a face is in view; again later if the first press found none.
  if { [ "$second" = 4 ] || [ "$second" = 8 ]; } && ! grep -q "eye reference captured" "$demo/simhost.log"; then
    command -v xdotool >/dev/null && [ -n "${DISPLAY:-}" ] && xdotool key ctrl+alt+c || true
  fi
  sleep 1
  tail -n 3 "$demo/simhost.out" |
    awk '{ sub("sim/graphics/view/pilots_head_", "", $1); printf "%s %5.1f  ", $1, $2 } END { print "" }' |
    sed 's/^/demo: head view (degrees)  /'
done

echo "demo: flying the circuit at ${speed}x"
echo "realtime off" >&3
pause="$(awk -v s="$speed" 'BEGIN { printf "%.3f", 1 / s }')"
for _ in $(seq 545); do  # the circuit's 460 s and a minute and a half standing
  echo "frames 60 0.0166667" >&3
  sleep "$pause"
  kill -0 "$app_pid" 2>/dev/null || { echo "demo: the application ended (see $demo/app.log)" >&2; exit 1; }
done

echo "demo: quitting the application"
kill "$app_pid"
wait "$app_pid" || true
app_pid=""
echo
build/bench/flight_scores "$XDG_DATA_HOME/JOVRA Desktop"
echo
echo "demo: logs and data are in $demo"
