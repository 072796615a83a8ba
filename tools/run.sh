#!/usr/bin/env bash
# Installs what the project needs, builds it and starts JOVRA Desktop.
# On a machine without a display the application runs under a virtual one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target jovra-desktop OrvaneBridge
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/jovra-desktop "$@"
else
  echo "run: no display found, starting under Xvfb"
  exec xvfb-run -a -s "-screen 0 1920x1080x24" ./build/jovra-desktop "$@"
fi
