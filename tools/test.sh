#!/usr/bin/env bash
# Installs what the project needs, builds everything optimised, runs every test,
# then builds the core once more with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the core tests again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/install-deps.sh
jobs=${JOBS:-$(nproc)}

# Every C++ file in git follows .clang-format; say which do not before building.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
# Tests that need a display get a virtual one of their own.
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
# The Debian package passes lintian, both its binaries carry Debian's hardening, it
# installs as a user installs it, and its binary starts and quits.
bash tools/check-deb.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOVRA_CORE_ONLY=ON -DJOVRA_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
echo "tests: all passed"
