#!/bin/sh
# git_info on 100 files of a repository beside the same two git runs from a
# shell, and backup_put of a 20 MB text beside writing it with cat and sync.
# Prints the figures; asserts nothing.
# Usage: bench/files/git_backup.sh [files-in-repo] [work-folder]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
count=${1:-5000}
work=${2:-$(mktemp -d /tmp/tv-bench-XXXXXX)}
build=$here/build/bench-release

mkdir -p "$build"
g++ -std=c++20 -O2 -DNDEBUG -I"$here/src" -o "$build/git_backup" "$here/bench/files/git_backup.cpp" \
  "$here"/src/git/git_info.cpp "$here"/src/findfiles/decode_text.cpp "$here"/src/processes/child_process.cpp \
  "$here"/src/backups/backup_store.cpp "$here"/src/fsops/io_fd.cpp "$here"/src/drives/drive_table.cpp \
  "$here"/src/drives/io_error.cpp "$here"/src/core/utf8.cpp "$here"/src/core/paths.cpp "$here"/src/core/name_text.cpp \
  "$here"/src/findfiles/text_case.cpp "$here"/src/fsops/io_links.cpp $(pkg-config --cflags --libs gio-2.0) -pthread

repo=$work/repo
mkdir -p "$repo"
export HOME=$work GIT_CONFIG_NOSYSTEM=1
git -C "$repo" init -q -b main
i=0
while [ $i -lt "$count" ]; do
  d=$repo/d$((i % 50))
  mkdir -p "$d"
  seq 1 $((i % 400 + 20)) > "$d/f$i.txt"
  i=$((i + 1))
done
git -C "$repo" add -A
git -C "$repo" -c user.name=b -c user.email=b@example.com commit -qm one
(cd "$repo" && git ls-files | awk 'NR % int('"$count"' / 100) == 0' | head -n 100) > "$work/files"
n=$(wc -l < "$work/files")

now() { date +%s.%N; }
t0=$(now)
while read -r f; do
  git -C "$repo" rev-parse --abbrev-ref HEAD > /dev/null
  git -C "$repo" show "HEAD:$f" > /dev/null
done < "$work/files"
t1=$(now)
shell=$(echo "$t1 - $t0" | bc)
echo "shell: rev-parse + show  $n files  $shell s"

export TORVANE_DATA_DIR=$work/data
out=$("$build/git_backup" "$repo" "$work/files" 20000000)
echo "$out"
ours=$(echo "$out" | awk '/^git_info/ {print $4}')
echo "git_info / shell  $(echo "scale=2; $ours / $shell" | bc)"

head -c 20000000 /dev/zero | tr '\0' a > "$work/text"
t0=$(now); cat "$work/text" > "$work/copy.txt"; sync "$work/copy.txt"; t1=$(now)
cat_s=$(echo "$t1 - $t0" | bc)
echo "cat + sync  20000000 bytes  $cat_s s"
put=$(echo "$out" | awk '/^backup_put/ {print $4}')
echo "backup_put / (cat + sync)  $(echo "scale=2; $put / $cat_s" | bc)"
rm -rf "$work"
