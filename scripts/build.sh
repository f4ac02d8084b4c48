#!/usr/bin/env bash
# Builds the desktop program into build/app (the page is built and embedded on the way).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f build/app/build.ninja ]; then
  cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build/app -j"$jobs" --target torvane | grep -vE '^\[[0-9]+/[0-9]+\]' || true
test -x build/app/torvane
