#!/usr/bin/env bash
# CPU and resident memory of the running application while it tracks a face at
# 30 frames a second: the face clip as its camera, simhost
# parked on the wall clock as its simulator, Center View pressed with xdotool
# (when there is an X display) so that poses flow 120 times a second.
#
#   bash bench/app_usage.sh [seconds]     (after a build in build/; default 5)
#
# Sampling starts once poses reach the plug-in (at most 5 s after launch); the
# clip lasts 10 s, so keep seconds at 5 or below. The clip (400x300, 25 fps) is
# decoded, scaled and rated to 1280x720 NV12 at 30 fps into a raw file first: a
# camera delivers that size itself, so the application reads finished frames and
# the measurement holds no decoding or scaling a camera would not need.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds="${1:-5}"

work="$(mktemp -d /tmp/jovra-usage.XXXXXX)"
mkdir -p "$work/config" "$work/data"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

printf 'start\nenable\nrealtime on\nrun 0 0.0166667\n' >"$work/script"
ORVANEBRIDGE_PORT=0 AVAHI_COMPAT_NOWARN=1 build/simhost/simhost \
  --apt tests/fixtures/plugin/apt-small.dat "$work/script" >/dev/null 2>"$work/simhost.log" &
pids+=($!)
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*listening on UDP \([0-9]*\).*/\1/p' "$work/simhost.log" | head -n1)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "simhost did not start" >&2; exit 1; }

gst-launch-1.0 -q filesrc location="$root/tests/fixtures/tracking/face-clip.webm" ! decodebin ! videorate ! \
  video/x-raw,framerate=30/1 ! videoconvert ! videoscale add-borders=true ! \
  video/x-raw,format=NV12,width=1280,height=720,pixel-aspect-ratio=1/1 ! filesink location="$work/clip.nv12"

[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" JOVRA_PLUGIN_PORT="$port" JOVRA_START_TRACKING=1 \
JOVRA_CAMERA_PIPELINE="filesrc location=\"$work/clip.nv12\" ! \
rawvideoparse format=nv12 width=1280 height=720 framerate=30/1" \
  build/jovra-desktop >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")

# Center View once a face is in view: pressed each second until poses arrive.
for _ in 1 2 3 4 5; do
  sleep 1
  grep -q "eye reference captured" "$work/simhost.log" && break
  if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null; then xdotool key ctrl+alt+c; fi
done

ticks() { awk '{ print $14 + $15 }' "/proc/$app/stat"; }
# CPU ticks per thread name (the queues name their threads; GStreamer's are its elements').
threads() {
  cat /proc/"$app"/task/*/stat 2>/dev/null | awk '{
    i = index($0, "("); j = match($0, /\) [A-Z] /); split(substr($0, j + 2), f, " ")
    printf "%s\t%d\n", substr($0, i + 1, j - i - 1), f[12] + f[13] }'
}
hz="$(getconf CLK_TCK)"
threads >"$work/threads0"
t0="$(ticks)"
w0="$(date +%s.%N)"
sleep "$seconds"
t1="$(ticks)"
w1="$(date +%s.%N)"
threads >"$work/threads1"
rss="$(awk '/^VmRSS:/ { print $2 }' "/proc/$app/status")"
hwm="$(awk '/^VmHWM:/ { print $2 }' "/proc/$app/status")"
awk -v t="$((t1 - t0))" -v hz="$hz" -v w0="$w0" -v w1="$w1" -v rss="$rss" -v hwm="$hwm" 'BEGIN {
  printf "jovra-desktop over %.1f s of tracking: CPU %.1f %% of one core, resident %.1f MB (peak %.1f MB)\n",
    w1 - w0, 100 * t / hz / (w1 - w0), rss / 1024, hwm / 1024 }'
awk -F '\t' -v hz="$hz" -v w="$(awk -v a="$w0" -v b="$w1" 'BEGIN { print b - a }')" '
  NR == FNR { before[$1] += $2; next } { after[$1] += $2 }
  END { for (n in after) { c = 100 * (after[n] - before[n]) / hz / w; if (c >= 0.5) printf "  %-16s %5.1f %%\n", n, c } }' \
  "$work/threads0" "$work/threads1" | sort -k2 -n -r
grep -q "eye reference captured" "$work/simhost.log" && echo "poses reached the plug-in" ||
  echo "no pose reached the plug-in (no Center View): tracking only"
