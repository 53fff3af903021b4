#!/usr/bin/env bash
# The help the commands install: the manual page renders without a warning,
# and bash's completion file loads and completes commands, options and
# window names; both know exactly the options each command's --help lists.
# Installs the program's files into a scratch prefix.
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
for expected in "fftbench export" "processing_loss_db" "freq_crb_lines" "EXIT STATUS" "kaiser:BETA" \
    "lobe-fit" "estimator" \
  "level_dbfs" "gaussian:SIGMA" "raw_codes"; do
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
expect "measure merge" fftbench me
expect "measure" fftbench mea
expect "Blackman Blackman-Harris Blackman-Nuttall" fftbench export --window Bla
expect "Hamming,hft70 Hamming,hft90d Hamming,hft95" fftbench figures --windows Hamming,hf
expect "power phase" fftbench export --type p
expect "--log-y" fftbench export --lo
expect "--noise-levels --noise-model" fftbench accuracy --noise-
expect "accuracy" fftbench ac
expect "merge" fftbench mer
expect "--partial" fftbench merge --pa
expect "--shard --shards" fftbench accuracy --shard
expect "lobe-fit" fftbench measure --estimator lo
expect "ratio,candan" fftbench accuracy --estimators ratio,ca
expect "gaussian:" fftbench export --noise-model g
expect "dynamic" fftbench dy
expect "sinefit" fftbench dynamic --method s
expect "--fundamental --full-scale" fftbench dynamic --fu

# The options as the program lists them in COMMAND --help, one a line.
help_options() {
  "$prefix/bin/fftbench" "$1" --help | grep -oE '^  (-h, )?--[a-z-]+' | grep -oE -- '--[a-z-]+$'
}
wide=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
# The options the manual page's synopsis gives COMMAND, sorted, one a line
# (--help, which every command takes, is the synopsis's last line).
synopsis_options() {
  MANWIDTH=1000 man -l "$page" 2>/dev/null |
    awk '/^SYNOPSIS/ { on = 1; next } /^[A-Z]/ { on = 0 } on' |
    awk -v command="$1" '$1 == "fftbench" { on = ($2 == command) } on' |
    grep -oE -- '--[a-z-]+' | sort -u
  echo --help
}
for command in export measure figures accuracy merge dynamic; do
  listed=" $(help_options "$command" | tr '\n' ' ') "
  completed=" $(complete_words fftbench "$command" --) "
  synopsis=$(synopsis_options "$command" | sort -u)
  if [ "$synopsis" != "$(help_options "$command" | sort -u)" ]; then
    echo "the manual page's synopsis of fftbench $command lists other options than its --help:"
    diff <(echo "$synopsis") <(help_options "$command" | sort -u) || true
    exit 1
  fi
  for option in $listed; do
    if ! grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$wide"; then
      echo "the manual page lacks $option of fftbench $command"; exit 1
    fi
    if [[ $completed != *" $option "* ]]; then
      echo "bash does not complete $option of fftbench $command"; exit 1
    fi
  done
  for option in $completed; do
    if [[ $listed != *" $option "* ]]; then
      echo "bash completes $option, which fftbench $command --help does not list"; exit 1
    fi
  done
done
echo "manual page and completion are fine"
