#!/usr/bin/env bash
# Sets up, builds and runs every test: the full build with the unit, start-up, end-to-end and
# packaging tests, then the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer
# and in a Release build, then the page channel's fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need_root.sh
need_root scripts/test.sh \
  "it installs Debian packages, and the end-to-end tests make their own mount and network namespaces" "$@"
bash scripts/deps.sh
jobs=$(nproc)

bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs")

bash scripts/build.sh build-asan -DQEL_SANITIZE=ON -DQEL_UNIT_TESTS_ONLY=ON
(cd build-asan && ctest --output-on-failure -j "$jobs" -L unit)

# The unit tests at another build type: Release optimises at -O3, where the compiler's warnings
# differ from the full build's -O2.
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DQEL_UNIT_TESTS_ONLY=ON
(cd build-release && ctest --output-on-failure -j "$jobs" -L unit)

# The fuzz targets of the page channel and the URL parser (clang's libFuzzer), for a bounded
# number of inputs each.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQEL_FUZZ=ON -DQEL_BUILD_TESTS=OFF \
  -DQEL_BUILD_BENCH=OFF -DQEL_UNIT_TESTS_ONLY=ON -DQEL_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target channel_page_call_fuzzer url_fuzz
(cd build-fuzz && ctest --output-on-failure -L fuzz)
