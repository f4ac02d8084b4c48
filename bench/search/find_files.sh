#!/bin/sh
# The candidate walk against ripgrep on the Linux kernel source (Debian's
# linux-source package, unpacked once into a cache folder), warm cache.
# Calls the walk's body directly through a small driver (bench/search/find_files.cpp),
# so the figures leave out the bridge. Prints the best of several runs and
# the ratios; asserts nothing.
# Usage: bench/search/find_files.sh [runs] [needle]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
needle=${2:-kmalloc_array}
cache=${TORVANE_BENCH_CACHE:-$HOME/.cache/torvane-bench}
build=$here/build/bench-release

command -v rg > /dev/null || { echo "needs ripgrep (apt-get install ripgrep)"; exit 1; }
tarball=$(ls /usr/src/linux-source-*.tar.xz 2> /dev/null | sort -V | tail -n 1 || true)
[ -n "$tarball" ] || { echo "needs Debian's linux-source package (apt-get install linux-source)"; exit 1; }
tree=$cache/$(basename "$tarball" .tar.xz)
if [ ! -d "$tree" ]; then
  echo "unpacking $tarball into $cache (once)"
  mkdir -p "$cache"
  tar -xJf "$tarball" -C "$cache"
fi

mkdir -p "$build"
srcs=$(ls "$here"/src/findfiles/*.cpp | grep -v _commands)
g++ -std=c++20 -O2 -DNDEBUG -I"$here/src" -o "$build/find_files" "$here/bench/search/find_files.cpp" $srcs \
  "$here"/src/drives/drive_table.cpp "$here"/src/drives/io_error.cpp "$here"/src/bridge/operations.cpp \
  "$here"/src/core/utf8.cpp "$here"/src/core/name_text.cpp "$here"/src/core/paths.cpp $(pkg-config --cflags --libs gio-2.0) -pthread

# Both sides walk everything (hidden files, no ignore files: Debian's
# top-level .gitignore ignores the whole tree).
cd "$tree"
rg --files --no-ignore --hidden > /dev/null  # warm the cache
best() {  # best wall time of $runs runs of the command
  b=""
  i=0
  while [ $i -lt "$runs" ]; do
    t0=$(date +%s.%N); "$@" > /dev/null; t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b=$t; fi
    i=$((i + 1))
  done
  echo "$b"
}

files=$(rg --files --no-ignore --hidden | wc -l)
echo "tree: $tree ($files files), $runs runs each, best wall time"

# Without a needle: a name filter keeps the answer under the 5,000-file cap.
rg_files=$(best rg --files --no-ignore --hidden --iglob 'Kconfig*')
set -- $("$build/find_files" "$tree" 'Kconfig*' '' "$runs")
ours_files=$1
echo "names only   rg --files --iglob 'Kconfig*'   ${rg_files} s"
echo "names only   fs_find_candidates 'Kconfig*'    ${ours_files} s  ($2 files)  ratio $(echo "scale=2; $ours_files / $rg_files" | bc)"

rg_l=$(best rg -l -F -i --no-ignore --hidden "$needle")
set -- $("$build/find_files" "$tree" '*' "$needle" "$runs")
ours_l=$1
echo "needle       rg -l -F -i $needle        ${rg_l} s  ($(rg -l -F -i --no-ignore --hidden "$needle" | wc -l) files)"
echo "needle       fs_find_candidates $needle ${ours_l} s  ($2 files)  ratio $(echo "scale=2; $ours_l / $rg_l" | bc)"
echo "(goal: the walk with a needle within 1.5x of rg -l)"
