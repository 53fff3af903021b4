#!/usr/bin/env bash
# Starts the program in a virtual X display (Xvfb), waits until its window is
# drawn, saves a picture of it as a PNG, ends the program and prints the
# PNG's path.
#
#     bash scripts/screenshot.sh [OUTPUT.png]
#         the whole screen with the main window (default: ./fftbench-window.png)
#     bash scripts/screenshot.sh --window NAME OUTPUT.png
#         one window alone, opened as a user opens it: main, comparison (F3),
#         accuracy (its Accuracy tab, after a study at the main window's
#         settings) or signal (fftbench FILE, on a recording written here)
#     bash scripts/screenshot.sh --all DIR
#         each of them: DIR/main-window.png, comparison-window.png,
#         accuracy-tab.png and signal-window.png (docs/ keeps these)
#
# The programs are taken from build/, or from FFTBENCH_BUILD_DIR when set.
# Keys reach the program through xdotool, the controls of the Accuracy tab
# and the Signal window through the accessibility bus (screenshot-drive.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FFTBENCH_BUILD_DIR:-$root/build}
fftbench=$build/app/fftbench
grabscreen=$build/tests/tools/grabscreen

# Within the display: each window named in "$@" (NAME OUTPUT pairs).
if [ "${1:-}" = --inside ]; then
    shift
    scratch=$1
    shift
    # The first X window whose title matches, once it is shown.
    await() {
        timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
    }
    # Lets the window settle: grabscreen waits until it stops changing.
    settled() {
        "$grabscreen" "$scratch/settling.png" 30 "$1" >/dev/null
    }
    # A recording for the Signal window: one second at 48 kHz, 16 bits, of a
    # tone at 1000.3 Hz at -6 dBFS with a second and a third harmonic and a
    # little noise, as a converter's capture looks.
    recording=$scratch/capture.wav
    /usr/bin/python3 - "$recording" <<'PY'
import math, random, struct, sys, wave
random.seed(1)
rate = 48000
frames = []
for k in range(rate):
    t = k / rate
    x = (0.5 * math.cos(2 * math.pi * 1000.3 * t)
         + 5e-4 * math.cos(2 * math.pi * 2000.6 * t)
         + 2e-4 * math.cos(2 * math.pi * 3000.9 * t)
         + random.gauss(0, 3e-5))
    frames.append(struct.pack("<h", round(x * 32767)))
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(rate)
    out.writeframes(b"".join(frames))
PY
    status=0
    while [ $# -ge 2 ]; do
        name=$1 output=$2
        shift 2
        args=()
        [ "$name" = signal ] && args=("$recording")
        # The Accuracy tab and the Signal window are driven through the
        # accessibility bus, which Qt joins, without a desktop that asks,
        # only when told to.
        accessible=0
        [ "$name" = accuracy ] || [ "$name" = signal ] && accessible=1
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=$accessible "$fftbench" "${args[@]}" &
        program=$!
        main=$(await '^FFT$')
        settled "$main"
        window=$main
        case $name in
        main) ;;
        comparison | accuracy)
            xdotool windowfocus --sync "$main" key F3
            window=$(await '^Window Comparison$')
            settled "$window"
            if [ "$name" = accuracy ]; then
                /usr/bin/python3 "$root/scripts/screenshot-drive.py" accuracy || status=1
                settled "$window"
            fi
            ;;
        signal)
            window=$(await '^Signal$')
            /usr/bin/python3 "$root/scripts/screenshot-drive.py" signal || status=1
            ;;
        *) echo "screenshot.sh: no window named $name" >&2; status=2 ;;
        esac
        if [ -n "$window" ]; then
            "$grabscreen" "$output" 60 "$window" || status=$?
        else
            echo "screenshot.sh: the $name window did not open" >&2
            status=1
        fi
        kill "$program" 2>/dev/null || true
        wait "$program" 2>/dev/null || true
    done
    exit "$status"
fi

for program in "$fftbench" "$grabscreen"; do
    if [ ! -x "$program" ]; then
        echo "screenshot.sh: $program is missing; build first" >&2
        exit 2
    fi
done

# Qt wants a private runtime folder; a root shell often has none.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$scratch
    export XDG_RUNTIME_DIR
fi

shots=()
case ${1:-} in
--all)
    dir=$(realpath -m "${2:?screenshot.sh: --all needs a folder}")
    mkdir -p "$dir"
    shots=(main "$dir/main-window.png" comparison "$dir/comparison-window.png"
        accuracy "$dir/accuracy-tab.png" signal "$dir/signal-window.png")
    ;;
--window)
    shots=("${2:?screenshot.sh: --window needs a name}"
        "$(realpath -m "${3:?screenshot.sh: --window needs an output file}")")
    ;;
esac

if [ ${#shots[@]} -gt 0 ]; then
    command -v xdotool >/dev/null || { echo "screenshot.sh: xdotool is missing" >&2; exit 2; }
    status=0
    # A session bus for the accessibility bus. Its notes (on starting the
    # bus and its registry, on a file limit it may not raise without
    # privileges) are not ours; the pictures' paths are printed below.
    xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
        bash "$0" --inside "$scratch" "${shots[@]}" >/dev/null \
        2> >(grep -vE "fd limit|^dbus-daemon\[|SpiRegistry daemon" >&2) || status=$?
    for ((i = 1; i < ${#shots[@]}; i += 2)); do
        if [ -f "${shots[i]}" ]; then echo "${shots[i]}"; else status=1; fi
    done
    exit "$status"
fi

output=$(realpath -m "${1:-fftbench-window.png}")
# Inside the display: the program in the background, the grabber waits for
# a settled picture, then the program is ended.
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" & program=$!
    "$2" "$3" 20; grabbed=$?
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
    exit $grabbed' _ "$fftbench" "$grabscreen" "$output" || status=$?

if [ ! -f "$output" ]; then
    echo "screenshot.sh: no screenshot was taken" >&2
    exit 1
fi
echo "$output"
exit "$status"
