#!/usr/bin/env bash
# Starts the program in a virtual X display (Xvfb), waits until its window is
# drawn, saves a picture of the screen as a PNG, ends the program and prints
# the PNG's path.
#
#     bash scripts/screenshot.sh [OUTPUT.png]      (default: ./fftbench-window.png)
#
# The programs are taken from build/, or from FFTBENCH_BUILD_DIR when set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FFTBENCH_BUILD_DIR:-$root/build}
output=$(realpath -m "${1:-fftbench-window.png}")

for program in "$build/app/fftbench" "$build/tests/tools/grabscreen"; do
    if [ ! -x "$program" ]; then
        echo "screenshot.sh: $program is missing; build first" >&2
        exit 2
    fi
done

# Qt wants a private runtime folder; a root shell often has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

# Inside the display: the program in the background, the grabber waits for
# a settled picture, then the program is ended.
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" & program=$!
    "$2" "$3" 20; grabbed=$?
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
    exit $grabbed' _ "$build/app/fftbench" "$build/tests/tools/grabscreen" "$output" || status=$?

if [ ! -f "$output" ]; then
    echo "screenshot.sh: no screenshot was taken" >&2
    exit 1
fi
echo "$output"
exit "$status"
