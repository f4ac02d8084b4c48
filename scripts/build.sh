#!/usr/bin/env bash
# Builds the desktop program into build/app (the page is built and embedded on the way).
# A failed build fails this script: the tests must never run an older program.
# TORVANE_BUILD_DIR and TORVANE_CMAKE_ARGS choose another build (the fuzz build uses them).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/node-env.sh
source scripts/node-env.sh
jobs=$(nproc 2>/dev/null || echo 2)
dir=${TORVANE_BUILD_DIR:-build/app}
if [ ! -f "$dir/build.ninja" ]; then
  # shellcheck disable=SC2086
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TORVANE_CMAKE_ARGS:-} >/dev/null
fi
status=0
cmake --build "$dir" -j"$jobs" --target torvane | grep -vE '^\[[0-9]+/[0-9]+\]' || status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "build.sh: the build failed (exit $status)" >&2
  exit "$status"
fi
test -x "$dir/torvane"
