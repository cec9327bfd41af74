#!/usr/bin/env bash
# Builds qel and the bare WebKitGTK program and races them, with Chromium's app mode as a third
# contender, from spawn to the page's load event (needs root: the race runs inside the end-to-end
# world). Installs Debian's chromium for the race when it is missing (the race's own set-up; the
# build and the tests never need it).
#   bench/startup_race.sh [runs]                 qel, bare WebKitGTK, Chromium
#   bench/startup_race.sh [runs] sandbox-cost    qel with and without WebKit's sandbox
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${2:-}" != sandbox-cost ] && ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium >/dev/null
fi
bash scripts/build.sh build >/dev/null
exec build/bench/startup_race "${1:-15}" ${2:+"$2"}
