#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite of
# the release build, and the tests of the areas below the window (the
# arithmetic, the engine, the chart, the analysis; their property tests among
# them) once more against those areas built under AddressSanitizer and
# UndefinedBehaviorSanitizer. One tree holds both (the tests preset of
# CMakePresets.json), so the tests' own sources are compiled once.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset tests >/dev/null
cmake --build --preset tests -j"$(nproc)"
ctest --preset tests -j"$(nproc)"
