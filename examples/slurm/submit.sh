#!/bin/bash
# Submits the study's array job and its merge, which runs after every task
# succeeded (afterok). Run from the folder the shards and study.csv go to:
#     bash submit.sh
#
# The nodes run fftbench as installed (the Debian package), or, where it is
# not, from the image the repository's Containerfile builds, through
# Apptainer; FFTBENCH_IMAGE names it for both jobs:
#     podman build -t fftbench:1.0.0 -f Containerfile .      (in the repository)
#     podman save -o fftbench.tar fftbench:1.0.0
#     apptainer build fftbench.sif docker-archive:fftbench.tar
#     FFTBENCH_IMAGE=$PWD/fftbench.sif bash submit.sh
set -euo pipefail
here=$(dirname "$0")
mkdir -p shards
array=$(sbatch --parsable "$here/study.sbatch")
sbatch --dependency="afterok:${array%%;*}" "$here/merge.sbatch"
