#!/usr/bin/env bash
# Sets up, builds and starts qel on this machine's display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need_root.sh
need_root scripts/run.sh "it installs the Debian packages qel needs" "$@"
bash scripts/deps.sh
bash scripts/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "scripts/run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); qel needs one" >&2
  exit 1
fi
exec build/src/qel
