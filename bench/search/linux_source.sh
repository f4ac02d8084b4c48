#!/bin/sh
# Unpacks Debian's linux-source package once into a temporary folder and
# prints the unpacked tree's path. Exits 2, saying how to get the package,
# when it is not installed (the set-up does not install it).
# Usage: bench/search/linux_source.sh
set -eu
tarball=$(ls /usr/src/linux-source-*.tar.xz 2> /dev/null | sort -V | tail -n 1 || true)
if [ -z "$tarball" ]; then
  echo "The Linux source is missing: install Debian's linux-source package (apt-get install linux-source) and run again." >&2
  exit 2
fi
base=${TMPDIR:-/tmp}/torvane-bench-linux
tree=$base/$(basename "$tarball" .tar.xz)
if [ ! -f "$tree/.unpacked" ]; then
  echo "unpacking $tarball into $base (once)" >&2
  rm -rf "$tree"
  mkdir -p "$base"
  tar -xJf "$tarball" -C "$base"
  touch "$tree/.unpacked"
fi
echo "$tree"
