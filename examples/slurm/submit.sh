#!/bin/bash
# Submits the study's array job and its merge, which runs after every task
# succeeded (afterok). Run from the folder the shards and study.csv go to:
#     bash submit.sh
set -euo pipefail
here=$(dirname "$0")
mkdir -p shards
array=$(sbatch --parsable "$here/study.sbatch")
sbatch --dependency="afterok:${array%%;*}" "$here/merge.sbatch"
