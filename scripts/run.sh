#!/usr/bin/env bash
# Sets up, builds and starts qel on this machine's display, as the user who started it: only
# installing missing Debian packages needs root, and for that alone it asks sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need_root.sh
if ! bash scripts/deps.sh --check; then
  as_root scripts/run.sh "some Debian packages qel needs are missing" bash scripts/deps.sh
fi

# Root builds in build/, as scripts/test.sh does; a user in a folder of their own, which a
# test.sh run as root never writes into.
dir=build
[ "$(id -u)" -eq 0 ] || dir=build-user
if [ -e "$dir" ] && [ -n "$(find "$dir" ! -user "$(id -u)" -print -quit)" ]; then
  echo "scripts/run.sh: $dir/ holds files that are not yours; remove it (sudo rm -rf $dir) and run again" >&2
  exit 1
fi
bash scripts/build.sh "$dir"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "scripts/run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); qel needs one" >&2
  exit 1
fi
exec "$dir/src/qel"
