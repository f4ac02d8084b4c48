#!/bin/sh
# The back end's line count (the body alone, no window) against `wc -l` on
# the same text files, warm in the page cache: 100 MB and, when the disk
# has room, 3 GiB. Prints the figures and the ratio; asserts nothing. The
# whole path through the window is bench/files/viewers.mjs.
# Usage: bench/files/linescan.sh [work-folder]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d /tmp/tv-bench-XXXXXX)}
build=$here/build/bench-release
mkdir -p "$build"
g++ -std=c++20 -O2 -DNDEBUG -I"$here/src" -o "$build/linescan" "$here/bench/files/linescan.cpp" \
  "$here"/src/fsops/io_linescan.cpp "$here"/src/fsops/io_fd.cpp "$here"/src/drives/io_error.cpp \
  "$here"/src/drives/drive_table.cpp "$here"/src/bridge/operations.cpp "$here"/src/core/utf8.cpp "$here"/src/core/paths.cpp "$here"/src/core/name_text.cpp \
  $(pkg-config --cflags --libs gio-2.0) -pthread

now() { date +%s.%N; }
one() {
  file=$1
  bytes=$(stat -c %s "$file")
  cat "$file" > /dev/null
  best=999
  for run in 1 2 3; do
    t0=$(now); wc -l "$file" > /dev/null; t1=$(now)
    best=$(echo "t = $t1 - $t0; if (t < $best) t else $best" | bc)
  done
  wc_mbs=$(echo "$bytes / $best / 1000000" | bc)
  out=$("$build/linescan" "$file")
  scan_mbs=$(echo "$out" | awk '{ print $4 }')
  echo "$(basename "$file") $((bytes / 1000000)) MB: wc -l $wc_mbs MB/s ($(wc -l < "$file") lines); $out"
  echo "  ratio scan / wc -l throughput: $(echo "scale=2; $scan_mbs / $wc_mbs" | bc)x"
}

block=$work/block.txt
i=0
: > "$block"
while [ $i -lt 2000 ]; do
  echo "2026-12-16 01:00:$i INFO worker $((i % 97)) handled request $i in $((i % 1000)) ms - ok" >> "$block"
  i=$((i + 1))
done
big=$work/100mb.txt
: > "$big"
while [ "$(stat -c %s "$big")" -lt 100000000 ]; do cat "$block" "$block" "$block" "$block" >> "$big"; done
one "$big"
free=$(df --output=avail -B1 "$work" | tail -1)
if [ "$free" -gt $((5 * 1024 * 1024 * 1024)) ]; then
  huge=$work/3gib.txt
  : > "$huge"
  for k in $(seq 1 33); do cat "$big" >> "$huge"; done
  truncate -s 3221225472 "$huge"
  one "$huge"
else
  echo "3 GiB: skipped, $((free / 1000000)) MB free in $work"
fi
rm -rf "$work"
