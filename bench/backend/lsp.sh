#!/bin/sh
# The language-server reader on 10,000 messages of 1 KiB and on one message
# of 32 MiB, framed as a server writes them and fed through a pipe by cat,
# beside cat of the same bytes. Prints the figures; asserts nothing.
# Usage: bench/backend/lsp.sh [work-folder]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d /tmp/tv-bench-XXXXXX)}
build=$here/build/bench-release

mkdir -p "$build"
g++ -std=c++20 -O2 -DNDEBUG -I"$here/src" -o "$build/lsp" "$here/bench/backend/lsp.cpp" \
  "$here"/src/lsp/lsp_reader.cpp "$here"/src/processes/child_process.cpp "$here"/src/fsops/io_fd.cpp \
  "$here"/src/core/utf8.cpp "$here"/src/core/paths.cpp -pthread

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def frame(body):
    return b'Content-Length: %d\r\n\r\n' % len(body) + body
with open(work + '/small.bin', 'wb') as f:
    for n in range(10000):
        head = b'{"jsonrpc":"2.0","id":%d,"result":"' % n
        f.write(frame(head + b'x' * (1024 - len(head) - 2) + b'"}'))
with open(work + '/large.bin', 'wb') as f:
    head = b'{"jsonrpc":"2.0","id":1,"result":"'
    f.write(frame(head + b'y' * (32 * 1024 * 1024 - len(head) - 2) + b'"}'))
PY

now() { date +%s.%N; }
for set in small:10000 large:1; do
  name=${set%%:*}
  count=${set#*:}
  file=$work/$name.bin
  echo "== $name: $count message(s), $(wc -c < "$file") bytes"
  out=$("$build/lsp" "$file" "$count")
  echo "$out"
  best=
  for run in 1 2 3 4 5; do
    t0=$(now); cat "$file" | cat > /dev/null; t1=$(now)
    s=$(echo "$t1 - $t0" | bc)
    if [ -z "$best" ] || [ "$(echo "$s < $best" | bc)" = 1 ]; then best=$s; fi
  done
  echo "cat file | cat > /dev/null  $best s"
  ours=$(echo "$out" | awk '/^read_server_output/ {print $(NF-3)}')
  echo "ratio read_server_output / (cat | cat)  $(echo "scale=2; $ours / $best" | bc)"
done
rm -rf "$work"
