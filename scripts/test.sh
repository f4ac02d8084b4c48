#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite:
# C++ units (ASan+UBSan), page modules (node), the page in headless Chromium,
# the real program in a real window (Xvfb + WebKitWebDriver), and a seeded
# fuzz run of the bridge against the sanitizer build of the program.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
jobs=$(nproc 2>/dev/null || echo 2)
failed=()

suite() {
  local name=$1
  shift
  echo "=== $name"
  if "$@"; then echo "=== $name: passed"; else echo "=== $name: FAILED"; failed+=("$name"); fi
}

unit_tests() {
  if [ ! -f build/unit/build.ninja ]; then
    cmake -S . -B build/unit -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORVANE_SANITIZE=ON -DTORVANE_APP=OFF >/dev/null || return 1
  fi
  cmake --build build/unit -j"$jobs" | grep -vE '^\[[0-9]+/[0-9]+\]'
  [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/unit -j"$jobs" --output-on-failure --timeout 600 | tail -n 25
  return "${PIPESTATUS[0]}"
}

page_tests() { node --test tests/web/; }

browser_tests() { node --test --test-concurrency=2 tests/browser/; }

window_tests() {
  bash scripts/build.sh || return 1
  node --test --test-concurrency=2 tests/window/
}

# The program built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build/fuzz), called with random and malformed arguments through the page.
fuzz_tests() {
  TORVANE_BUILD_DIR=build/fuzz TORVANE_CMAKE_ARGS="-DTORVANE_SANITIZE=ON" bash scripts/build.sh || return 1
  TORVANE_BINARY=build/fuzz/torvane node --test tests/fuzz/
}

suite "C++ units" unit_tests
suite "page modules" page_tests
suite "page in Chromium" browser_tests
suite "real window" window_tests
suite "bridge fuzz (sanitizer build)" fuzz_tests

if ((${#failed[@]})); then
  echo "Failed suites: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
