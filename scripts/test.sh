#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the areas below
# the window (the arithmetic, the engine, the chart, the analysis; their
# property tests among them) under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the whole suite of the release build. The
# presets are CMakePresets.json's.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset sanitizers >/dev/null
cmake --build --preset sanitizers -j"$(nproc)"
ctest --preset sanitizers -j"$(nproc)"

bash scripts/build.sh
ctest --preset release -j"$(nproc)"
