#!/bin/bash
# The merge of the shards study.sbatch wrote into the study's CSV: submit.sh
# starts it once every task of the array has succeeded.
#SBATCH --job-name=fftbench-merge
#SBATCH --output=shards/merge.log
set -euo pipefail

# fftbench as installed, or in the image FFTBENCH_IMAGE names (submit.sh).
fftbench() {
    if [ -n "${FFTBENCH_IMAGE:-}" ]; then
        apptainer exec "$FFTBENCH_IMAGE" fftbench "$@"
    else
        command fftbench "$@"
    fi
}

fftbench merge --output study.csv shards/shard-*.txt
