#!/usr/bin/env bash
# Builds qel and the bare WebKitGTK program and races them from spawn to the page's load event
# (needs root: the race runs inside the end-to-end sandbox). Usage: bench/startup_race.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build >/dev/null
exec build/bench/startup_race "${1:-15}"
