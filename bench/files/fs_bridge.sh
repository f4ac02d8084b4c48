#!/bin/sh
# The read and chunked-write bodies beside cat and cp (+ sync) on one file.
# Prints the figures; asserts nothing. The bridge itself is measured by
# bench/files/fs_bridge.mjs in the running app.
# Usage: bench/files/fs_bridge.sh [size-in-MiB] [work-folder]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
size=${1:-100}
work=${2:-$(mktemp -d /tmp/tv-bench-XXXXXX)}
build=$here/build/bench-release

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVANE_APP=OFF >/dev/null
cmake --build "$build" --target tv_backend -j4 >/dev/null
g++ -std=c++20 -O2 -I"$here/src" "$here/bench/files/fs_bridge.cpp" -o "$build/fs_bridge" \
  "$build/libtv_backend.a" $(pkg-config --cflags --libs gio-2.0 libcrypto) -pthread

file=$work/source.bin
head -c "${size}M" /dev/urandom > "$file"
cat "$file" > /dev/null  # warm the page cache

now() { date +%s.%N; }
t0=$(now); cat "$file" > /dev/null; t1=$(now)
echo "cat                  $(echo "$t1 - $t0" | bc) s"
t0=$(now); cp "$file" "$work/by-cp.bin"; sync "$work/by-cp.bin"; t1=$(now)
echo "cp + sync            $(echo "$t1 - $t0" | bc) s"

"$build/fs_bridge" "$file" "$work/by-torvane.bin"
cmp "$file" "$work/by-torvane.bin" && echo "written file identical"
rm -rf "$work"
