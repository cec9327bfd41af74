#!/usr/bin/env bash
# Configures and builds qel as the project builds it: warnings are errors (QEL_WERROR).
# Usage: scripts/build.sh [BUILD_DIR] [extra CMake arguments...], which may set another build type.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
