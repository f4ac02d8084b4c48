#!/bin/sh
# fs_hash against sha256sum plus sha1sum, and fs_copy against cp, on one 1 GB
# file. Prints the figures; asserts nothing.
# Usage: bench/fs_hash_copy.sh [size-in-MiB] [work-folder]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-1024}
work=${2:-$(mktemp -d /tmp/tv-bench-XXXXXX)}
build=$here/build/bench-release

mkdir -p "$build"
# Only the units the two bodies need, optimised.
g++ -std=c++20 -O2 -DNDEBUG -I"$here/src" -o "$build/fs_hash_copy" "$here/bench/fs_hash_copy.cpp" \
  "$here"/src/fsops/tree_copy.cpp "$here"/src/fsops/tree_copy_io.cpp "$here"/src/fsops/tree_hash.cpp \
  "$here"/src/fsops/tree_mkdir.cpp "$here"/src/fsops/io_fd.cpp "$here"/src/drives/io_error.cpp \
  "$here"/src/drives/drive_table.cpp "$here"/src/lib/operations.cpp "$here"/src/core/utf8.cpp \
  $(pkg-config --cflags --libs gio-2.0 libcrypto) -pthread

file=$work/source.bin
echo "making $size MiB of random data in $file"
head -c "${size}M" /dev/urandom > "$file"
cat "$file" > /dev/null  # warm the page cache so every run reads from memory

now() { date +%s.%N; }
t0=$(now); sha256sum "$file" > /dev/null; sha1sum "$file" > /dev/null; t1=$(now)
echo "sha256sum + sha1sum  $(echo "$t1 - $t0" | bc) s"
t0=$(now); cp "$file" "$work/by-cp.bin"; sync "$work/by-cp.bin"; t1=$(now)
echo "cp (+ sync of the copy)  $(echo "$t1 - $t0" | bc) s"
rm -f "$work/by-cp.bin"

"$build/fs_hash_copy" "$file" "$work/by-torvane.bin"
cmp "$file" "$work/by-torvane.bin" && echo "copy identical"
rm -rf "$work"
