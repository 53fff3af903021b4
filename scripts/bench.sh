#!/usr/bin/env bash
# Builds the benchmark program (the benchmarks preset) and runs it with the
# arguments given, for example:
#
#     bash scripts/bench.sh --benchmark_filter=BM_CalcAndDisplay --benchmark_repetitions=5
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --benchmarks
cmake --preset release >/dev/null
cmake --build --preset benchmarks -j"$(nproc)"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec build/bench/fftbench_benchmarks "$@"
