#!/bin/sh
# The bridge's argument parse beside the JSON library's own (bench/backend/bridge_args.cpp),
# built optimised; prints the figures, the ratios and the load; asserts nothing.
# Usage: bench/backend/bridge_args.sh
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$here/build/bench-release
mkdir -p "$build"
g++ -std=c++20 -O2 -DNDEBUG -I"$here/src" -o "$build/bridge_args" "$here/bench/backend/bridge_args.cpp" "$here/src/core/json_args.cpp"
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bridge_args"
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
