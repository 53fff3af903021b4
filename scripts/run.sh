#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window. With no display it
# runs the program under Xvfb and saves a screenshot of the window instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

if [ -n "${DISPLAY:-}" ]; then
    exec build/app/fftbench
fi
exec bash scripts/screenshot.sh
