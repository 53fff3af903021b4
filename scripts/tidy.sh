#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the program's sources
# (or the files given), using the release build's compile commands. Exits
# non-zero on any finding.
#
#     bash scripts/tidy.sh [FILE.cpp ...]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/compile_commands.json ]; then
    cmake --preset release >/dev/null
fi
# The form's generated header and the moc files must exist for a full parse.
cmake --build --preset release --target frmfft benchapp >/dev/null
if (($#)); then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- 'exactmath/*.cpp' 'fourier/*.cpp' 'rchart/*.cpp' \
                                         'benchcore/*.cpp' 'sources/*.cpp' 'estimation/*.cpp' \
                                         'converter/*.cpp' 'studies/*.cpp' 'frmfft/*.cpp' \
                                         'widgetkit/*.cpp' 'signalview/*.cpp' 'accuracy/*.cpp' \
                                         'comparison/*.cpp' 'app/*.cpp')
fi
printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 4 clang-tidy -p build --quiet
