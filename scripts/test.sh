#!/usr/bin/env bash
# Sets up, builds and runs every test: the full build with the unit, start-up, end-to-end and
# packaging tests, then the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs")

bash scripts/build.sh build-asan -DQEL_SANITIZE=ON -DQEL_UNIT_TESTS_ONLY=ON
(cd build-asan && ctest --output-on-failure -j "$jobs" -L unit)
