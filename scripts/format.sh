#!/usr/bin/env bash
# Reformats the tree: C++ with clang-format (.clang-format), JavaScript with
# Prettier (.prettierrc.json, the version pinned in package.json).
#
#   scripts/format.sh           rewrites the files that need it
#   scripts/format.sh --check   changes nothing; lists the files the
#                               formatters would change and fails if any
#
# Only clang-format 14 formats C++ here: its output differs from other major
# versions on the same settings, so a check with another version would fail
# on a tree that version 14 made. Debian 12's clang-format is 14; where none
# is found (Debian 13 has 19) the C++ part is skipped with a note, and the
# JavaScript part, whose formatter comes from npm at a fixed version, runs
# everywhere.
set -uo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/node-env.sh
source scripts/node-env.sh
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
CLANG_FORMAT_MAJOR=14
status=0

clang_format=""
for candidate in "clang-format-$CLANG_FORMAT_MAJOR" clang-format; do
  if command -v "$candidate" >/dev/null &&
    [[ "$("$candidate" --version)" =~ version\ $CLANG_FORMAT_MAJOR\. ]]; then
    clang_format=$candidate
    break
  fi
done

mapfile -t cxx < <(git ls-files '*.cpp' '*.hpp' '*.c' '*.h')
if [ -z "$clang_format" ]; then
  found=$(clang-format --version 2>/dev/null | head -n 1)
  echo "format.sh: C++ skipped: it needs clang-format $CLANG_FORMAT_MAJOR (found: ${found:-none})."
elif ((check)); then
  changed=()
  for f in "${cxx[@]}"; do
    "$clang_format" --style=file "$f" | cmp -s - "$f" || changed+=("$f")
  done
  if ((${#changed[@]})); then
    echo "format.sh: clang-format would change ${#changed[@]} C++ file(s):"
    printf '  %s\n' "${changed[@]}"
    status=1
  fi
else
  "$clang_format" --style=file -i "${cxx[@]}" || status=1
fi

mapfile -t js < <(git ls-files '*.js' '*.mjs')
prettier=node_modules/.bin/prettier
if [ ! -x "$prettier" ]; then
  echo "format.sh: Prettier is not installed; run scripts/setup.sh first." >&2
  exit 1
fi
if ((check)); then
  if ! out=$("$prettier" --list-different "${js[@]}"); then
    if [ -n "$out" ]; then
      echo "format.sh: Prettier would change $(wc -l <<<"$out") JavaScript file(s):"
      sed 's/^/  /' <<<"$out"
    fi
    status=1
  fi
else
  "$prettier" --log-level=warn --write "${js[@]}" >/dev/null || status=1
fi
if ((check)) && ((status == 0)); then echo "format.sh: every file is formatted."; fi
exit "$status"
