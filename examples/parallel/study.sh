#!/bin/bash
# An accuracy study split into shards that GNU parallel runs, one shard on
# each core of this machine or, with HOSTS, of other machines over ssh; then
# merged into study.csv in the current folder.
#     bash study.sh                          # SHARDS shards here
#     HOSTS=node1,node2 bash study.sh        # on node1 and node2 over ssh
# Each shard runs on one thread (--threads 1) as parallel runs one per core.
# Over ssh every host needs fftbench installed; each shard's file comes back
# here (--return) and is removed there (--cleanup).
set -euo pipefail
STUDY=${STUDY:-"--windows Hamming,Blackman-Harris,kaiser:8.6,hft95 --freq 37 --noise-levels 0:100:5 --draws 100000 --seed 1"}
SHARDS=${SHARDS:-$(nproc)}

if [ -z "${HOSTS:-}" ]; then
  # --shard auto takes I from the job number parallel gives (PARALLEL_SEQ).
  parallel fftbench accuracy $STUDY --threads 1 --shard auto --shards "$SHARDS" --output shard-{}.txt ::: $(seq "$SHARDS")
else
  parallel -S "$HOSTS" --return shard-{}.txt --cleanup fftbench accuracy $STUDY --threads 1 --shard {}/"$SHARDS" --output shard-{}.txt ::: $(seq "$SHARDS")
fi
fftbench merge --output study.csv $(seq -f 'shard-%g.txt' "$SHARDS")
