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

# The fuzz targets of the page channel and the URL parser (clang's libFuzzer), for a bounded
# number of inputs each.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQEL_FUZZ=ON -DQEL_BUILD_TESTS=OFF \
  -DQEL_BUILD_BENCH=OFF -DQEL_UNIT_TESTS_ONLY=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target channel_page_call_fuzzer url_fuzz
(cd build-fuzz && ctest --output-on-failure -L fuzz)
