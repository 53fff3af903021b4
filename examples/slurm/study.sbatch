#!/bin/bash
# One shard of an accuracy study per task of a Slurm array. Submit it, and the
# merge as a job that waits for every task to succeed, with submit.sh.
#
# The shards go to shards/ in the folder the job was submitted from (a
# folder every node sees); each task's log beside them.
#SBATCH --job-name=fftbench-study
#SBATCH --array=0-15
#SBATCH --cpus-per-task=2
#SBATCH --output=shards/task-%a.log
set -euo pipefail

# The study: the same in every task. Change it here, or pass STUDY to sbatch
# (sbatch --export=ALL,STUDY="..." study.sbatch).
STUDY=${STUDY:-"--windows Hamming,Blackman-Harris,kaiser:8.6,hft95 --freq 37 --noise-levels 0:100:5 --draws 100000 --seed 1"}
read -r -a study <<<"$STUDY"

# fftbench as installed, or in the image FFTBENCH_IMAGE names (submit.sh).
fftbench() {
    if [ -n "${FFTBENCH_IMAGE:-}" ]; then
        apptainer exec "$FFTBENCH_IMAGE" fftbench "$@"
    else
        command fftbench "$@"
    fi
}

mkdir -p shards
# --shard auto reads the task's place in the array from SLURM_ARRAY_TASK_ID,
# SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT.
fftbench accuracy "${study[@]}" --shard auto --output "shards/shard-${SLURM_ARRAY_TASK_ID}.txt"
