#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the test suites:
# C++ units (ASan+UBSan), page modules (node), the page in headless Chromium,
# the real program in a real window (Xvfb + WebKitWebDriver), and a seeded
# fuzz run of the bridge against the sanitizer build of the program, after a
# check that every source file is as the formatters leave it.
#
#   scripts/test.sh                   every suite
#   scripts/test.sh SUITE [ARG...]    one suite: format, units, page, browser, window or fuzz;
#                                     ARGs are test files for the node suites
#                                     (tests/web/x.test.mjs) and a ctest name
#                                     pattern for units
# Each suite's time is printed after it.
set -uo pipefail
cd "$(dirname "$0")/.."
SUITES=(format units page browser window fuzz)
only=${1:-}
if [ -n "$only" ]; then
  shift
  if [[ " ${SUITES[*]} " != *" $only "* ]]; then
    echo "test.sh: no suite \"$only\"; the suites are: ${SUITES[*]}" >&2
    exit 2
  fi
fi
args=("$@")
bash scripts/setup.sh || exit 1
# shellcheck source=scripts/node-env.sh
source scripts/node-env.sh
jobs=$(nproc 2>/dev/null || echo 2)
failed=()
times=()
failures=()
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# The named test files, or else the suite's folder, with every folder given
# as the *.test.mjs files under it: Node 20 searches a folder for test files,
# but Node 22 (which set-up provides on Debian 12) takes a folder for a module
# to run and fails.
files_or() {
  local each
  if ((${#args[@]})); then set -- "${args[@]}"; fi
  for each in "$@"; do
    if [ -d "$each" ]; then find "$each" -name '*.test.mjs' -type f | LC_ALL=C sort; else printf '%s\n' "$each"; fi
  done
}

suite() {
  local key=$1 name=$2
  shift 2
  [ -z "$only" ] || [ "$only" = "$key" ] || return 0
  echo "=== $name"
  local start=$SECONDS result=passed log=$logs/$key.log
  "$@" 2>&1 | tee "$log"
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    result=FAILED
    failed+=("$name")
    # What failed, repeated at the end of the run where a cut log still shows
    # it: TAP's "not ok" lines, ctest's list of failed tests, a failed build step.
    mapfile -t -O "${#failures[@]}" failures < <(
      sed -n -e '/^ *not ok /p' -e '/^FAILED: /p' -e '/^The following tests FAILED:/,/^$/p' \
        -e '/^ *[0-9]* - .* (\(Failed\|Timeout\|SEGFAULT\|Subprocess aborted\|Exception\))$/p' "$log" |
        awk '!seen[$0]++' | head -n 40 | sed "s/^/$key: /"
    )
  fi
  local took=$((SECONDS - start))
  local span
  span=$(printf '%dm %02ds' $((took / 60)) $((took % 60)))
  echo "=== $name: $result ($span)"
  times+=("$(printf '%-32s %-7s %s' "$name" "$result" "$span")")
}

unit_tests() {
  if [ ! -f build/unit/build.ninja ]; then
    cmake -S . -B build/unit -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORVANE_SANITIZE=ON -DTORVANE_APP=OFF >/dev/null || return 1
  fi
  cmake --build build/unit -j"$jobs" | grep -vE '^\[[0-9]+/[0-9]+\]'
  [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
  local filter=()
  ((${#args[@]})) && filter=(-R "${args[0]}")
  # The whole output goes to build/unit/ctest.log; shown are the output of
  # every test that failed and the summary, not the lines of those that passed.
  local status
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/unit -j"$jobs" --output-on-failure --timeout 600 "${filter[@]}" >build/unit/ctest.log 2>&1
  status=$?
  grep -vE '^ *Start +[0-9]+: |^ *([0-9]+/[0-9]+ )?Test +#[0-9]+: .* Passed +[0-9.]+ sec$' build/unit/ctest.log
  return "$status"
}

page_tests() { mapfile -t f < <(files_or tests/web/); node --test "${f[@]}"; }

browser_tests() { mapfile -t f < <(files_or tests/browser/); node --test --test-concurrency=2 "${f[@]}"; }

window_tests() {
  bash scripts/build.sh || return 1
  mapfile -t f < <(files_or tests/window/)
  # A test that hangs fails after 20 minutes instead of holding the run.
  node --test --test-concurrency=2 --test-timeout=1200000 "${f[@]}"
}

# The program built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build/fuzz), called with random and malformed arguments through the page.
fuzz_tests() {
  TORVANE_BUILD_DIR=build/fuzz TORVANE_CMAKE_ARGS="-DTORVANE_SANITIZE=ON" bash scripts/build.sh || return 1
  mapfile -t f < <(files_or tests/fuzz/)
  TORVANE_BINARY=build/fuzz/torvane node --test "${f[@]}"
}

# Fails on a file clang-format or Prettier would change (scripts/format.sh fixes them).
format_check() { bash scripts/format.sh --check; }

suite format "format check" format_check
suite units "C++ units" unit_tests
suite page "page modules" page_tests
suite browser "page in Chromium" browser_tests
suite window "real window" window_tests
suite fuzz "bridge fuzz (sanitizer build)" fuzz_tests

echo "=== Times"
printf '%s\n' "${times[@]}"
if ((${#failed[@]})); then
  ((${#failures[@]})) && printf '%s\n' "Failed tests:" "${failures[@]}"
  echo "Failed suites: ${failed[*]}"
  exit 1
fi
if [ -n "$only" ]; then echo "Suite $only passed."; else echo "All suites passed."; fi
