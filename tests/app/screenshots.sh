#!/usr/bin/env bash
# scripts/screenshot.sh --all, as the pictures in docs/ are made: one PNG of
# each window, each the window alone (not the screen), the main window at
# its fixed size, the Accuracy tab another picture than the comparison's
# first tab in the same window, and the Signal window another window.
# Usage: screenshots.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -euo pipefail
source=$1
export FFTBENCH_BUILD_DIR=$2
out=$3/screenshots
rm -rf "$out"

bash "$source/scripts/screenshot.sh" --all "$out" >/dev/null ||
  { echo "screenshot.sh --all failed"; exit 1; }
size() {
  file -b "$out/$1" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'
}
for png in main-window.png comparison-window.png accuracy-tab.png signal-window.png; do
  [ -n "$(size "$png")" ] || { echo "$png is no PNG"; exit 1; }
  [ "$(size "$png")" != 1280x1024 ] || { echo "$png is the whole screen, not its window"; exit 1; }
done
[ "$(size main-window.png)" = 939x456 ] ||
  { echo "main-window.png is $(size main-window.png), the main window 939x456"; exit 1; }
[ "$(size accuracy-tab.png)" = "$(size comparison-window.png)" ] ||
  { echo "the Accuracy tab is not in the comparison window"; exit 1; }
! cmp -s "$out/accuracy-tab.png" "$out/comparison-window.png" ||
  { echo "the Accuracy tab was not opened"; exit 1; }
! cmp -s "$out/signal-window.png" "$out/comparison-window.png" ||
  { echo "the Signal window is the comparison window"; exit 1; }
echo "a picture of each window"
