#!/usr/bin/env bash
# Installs what is missing, builds Torvane and starts it. Arguments go to the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Torvane needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Start it from a desktop session, or under a virtual display: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
bash scripts/setup.sh
bash scripts/build.sh
exec build/app/torvane "$@"
