#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the engine's
# and the chart's tests (their property tests among them) under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the whole suite of the
# release build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFFTBENCH_PARTS="fourier;rchart" \
      -DFFTBENCH_SANITIZE=ON -DFFTBENCH_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
(cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")

bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
