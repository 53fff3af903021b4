#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmarks need.
# Only packages that are missing are installed, so a second run is quick.
# --benchmarks: also what only the benchmarks use (NumPy and SciPy, to time
# the same work beside ours); the test command does not wait for them.
set -euo pipefail

PACKAGES=(
  cmake ninja-build mold g++ make pkg-config
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libkissfft-dev
  xvfb xauth xdotool fonts-liberation fonts-dejavu-core
  librsvg2-bin desktop-file-utils appstream dpkg-dev file
  clang-format clang-tidy git
  man-db locales
  dbus at-spi2-core python3-pyatspi
  parallel python3-yaml
  libsndfile1-dev
)
if [ "${1:-}" = "--benchmarks" ]; then
  PACKAGES+=(python3-scipy python3-soundfile)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
