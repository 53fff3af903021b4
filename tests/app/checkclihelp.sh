#!/usr/bin/env bash
# The help the commands install: the manual page renders without a warning,
# and bash's completion file loads and completes commands, options and
# window names. Installs the program's files into a scratch prefix.
# Usage: checkclihelp.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1
prefix=$2/prefix
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" --component Runtime >/dev/null

page=$prefix/share/man/man1/fftbench.1
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "the manual page renders with warnings: $warnings"; exit 1
fi
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for expected in "fftbench export" "processing_loss_db" "freq_crb_lines" "EXIT STATUS" "kaiser:BETA"; do
  if ! grep -qF -- "$expected" <<<"$text"; then
    echo "the rendered manual page lacks \"$expected\""; exit 1
  fi
done

completion=$prefix/share/bash-completion/completions/fftbench
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _fftbench; echo "${COMPREPLY[*]}"' \
    _ "$completion" "$@"
}
expect() {
  local want=$1; shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$want" ]; then
    echo "completing \"$*\" gave \"$got\", expected \"$want\""; exit 1
  fi
}
expect "measure" fftbench me
expect "Blackman Blackman-Harris Blackman-Nuttall" fftbench export --window Bla
expect "Hamming,hft70 Hamming,hft90d Hamming,hft95" fftbench figures --windows Hamming,hf
expect "power phase" fftbench measure --type p
expect "--log-y" fftbench export --lo
expect "--noise-levels" fftbench accuracy --noise-
expect "accuracy" fftbench ac
echo "manual page and completion are fine"
