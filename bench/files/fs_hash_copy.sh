#!/bin/sh
# fs_hash against sha256sum plus sha1sum and against the digests' own speed
# (openssl speed: the two digests run side by side, so the slower one alone
# is the limit), and fs_copy against cp, on one 1 GB file. Prints the
# figures; asserts nothing.
# Usage: bench/files/fs_hash_copy.sh [size-in-MiB] [work-folder]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
size=${1:-1024}
work=${2:-$(mktemp -d /tmp/tv-bench-XXXXXX)}
build=$here/build/bench-release

mkdir -p "$build"
# Only the units the two bodies need, optimised.
g++ -std=c++20 -O2 -DNDEBUG -I"$here/src" -o "$build/fs_hash_copy" "$here/bench/files/fs_hash_copy.cpp" \
  "$here"/src/fsops/tree_copy.cpp "$here"/src/fsops/tree_copy_io.cpp "$here"/src/fsops/tree_hash.cpp \
  "$here"/src/fsops/tree_mkdir.cpp "$here"/src/fsops/io_fd.cpp "$here"/src/drives/io_error.cpp \
  "$here"/src/drives/drive_table.cpp "$here"/src/bridge/operations.cpp "$here"/src/core/utf8.cpp "$here"/src/core/paths.cpp "$here"/src/core/name_text.cpp \
  $(pkg-config --cflags --libs gio-2.0 libcrypto) -pthread

file=$work/source.bin
echo "making $size MiB of random data in $file"
head -c "${size}M" /dev/urandom > "$file"
cat "$file" > /dev/null  # warm the page cache so every run reads from memory

now() { date +%s.%N; }
# MB/s of one digest over 1 MiB blocks, as openssl measures it.
speed() { openssl speed -evp "$1" -seconds 2 -bytes 1048576 2>/dev/null | awk -v d="$1" '$1 == d { sub(/k$/, "", $2); printf "%.0f", $2 * 1000 / 1e6 }'; }
sha256_mbs=$(speed sha256)
sha1_mbs=$(speed sha1)
slower=$(( sha256_mbs < sha1_mbs ? sha256_mbs : sha1_mbs ))
echo "openssl speed, 1 MiB blocks: sha256 $sha256_mbs MB/s, sha1 $sha1_mbs MB/s (the slower alone: $slower MB/s)"
bytes=$(stat -c %s "$file")

t0=$(now); sha256sum "$file" > /dev/null; sha1sum "$file" > /dev/null; t1=$(now)
tools_s=$(echo "$t1 - $t0" | bc)
echo "sha256sum + sha1sum  $tools_s s  $(echo "$bytes / $tools_s / 1000000" | bc) MB/s"
t0=$(now); cp "$file" "$work/by-cp.bin"; sync "$work/by-cp.bin"; t1=$(now)
cp_s=$(echo "$t1 - $t0" | bc)
echo "cp (+ sync of the copy)  $cp_s s"
rm -f "$work/by-cp.bin"

out=$("$build/fs_hash_copy" "$file" "$work/by-torvane.bin")
echo "$out"
cmp "$file" "$work/by-torvane.bin" && echo "copy identical"
hash_s=$(echo "$out" | awk '$1 == "fs_hash" { print $2 }')
copy_s=$(echo "$out" | awk '$1 == "fs_copy" { print $2 }')
hash_mbs=$(echo "$bytes / $hash_s / 1000000" | bc)
echo "fs_hash $hash_mbs MB/s: $(echo "scale=2; $tools_s / $hash_s" | bc)x sha256sum + sha1sum, $(echo "scale=2; $hash_mbs / $slower" | bc)x the slower digest alone"
echo "fs_copy: $(echo "scale=2; $cp_s / $copy_s" | bc)x cp + sync"
rm -rf "$work"
