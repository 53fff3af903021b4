#!/usr/bin/env bash
# The examples/ a user copies to run a split study on a scheduler, run here
# as the scheduler would run them: each shard's command with the variables
# the scheduler sets, then the merge; the merged study must be the unsplit
# run's CSV byte for byte. The study is made small through the variable the
# examples read it from.
# Usage: schedulerexamples.sh parallel|slurm|kubernetes BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -euo pipefail
mode=$1
build=$2
examples=$3/examples
scratch=$4/$mode
rm -rf "$scratch"
mkdir -p "$scratch/bin" "$scratch/run"
ln -s "$build/app/fftbench" "$scratch/bin/fftbench"
export PATH=$scratch/bin:$PATH
unset SLURM_ARRAY_TASK_ID SLURM_ARRAY_TASK_MIN SLURM_ARRAY_TASK_MAX SLURM_ARRAY_TASK_COUNT \
  SLURM_ARRAY_TASK_STEP JOB_COMPLETION_INDEX PARALLEL_SEQ DISPLAY WAYLAND_DISPLAY

# Three levels of three chunks (the last short): shards end inside levels.
export STUDY="--windows Hamming,kaiser:8.6 --freq 37 --noise-levels 0:20:10 --draws 40 --seed 5"
# shellcheck disable=SC2086
fftbench accuracy $STUDY >"$scratch/unsplit.csv"
cd "$scratch/run"

same_as_unsplit() {
  if ! cmp -s "$1" "$scratch/unsplit.csv"; then
    echo "$mode: the merged study $1 differs from the unsplit run"; exit 1
  fi
}

case $mode in
parallel)
  command -v parallel >/dev/null || { echo "GNU parallel is not installed"; exit 1; }
  # Four shards, run by parallel on this machine's cores.
  SHARDS=4 bash "$examples/parallel/study.sh" 2>"$scratch/parallel.err" ||
    { cat "$scratch/parallel.err"; exit 1; }
  for i in 1 2 3 4; do
    head -1 "shard-$i.txt" | grep -qx 'fftbench-partial-study 1' || { echo "no shard-$i.txt"; exit 1; }
    grep -qx "shard $i/4" "shard-$i.txt" || { echo "shard-$i.txt is not shard $i/4"; exit 1; }
  done
  same_as_unsplit study.csv
  ;;
slurm)
  # The tasks of the array the script asks for, each with the variables
  # Slurm gives an array task, then the merge.
  range=$(sed -n 's/^#SBATCH --array=\([0-9]*-[0-9]*\)$/\1/p' "$examples/slurm/study.sbatch")
  first=${range%-*}
  last=${range#*-}
  [ -n "$first" ] && [ -n "$last" ] || { echo "study.sbatch has no --array=MIN-MAX"; exit 1; }
  run_array() {
    for ((id = first; id <= last; id++)); do
      SLURM_ARRAY_JOB_ID=77 SLURM_ARRAY_TASK_ID=$id SLURM_ARRAY_TASK_MIN=$first \
        SLURM_ARRAY_TASK_MAX=$last SLURM_ARRAY_TASK_COUNT=$((last - first + 1)) \
        bash "$examples/slurm/study.sbatch"
    done
    bash "$examples/slurm/merge.sbatch"
  }
  run_array
  same_as_unsplit study.csv
  # The same through the image FFTBENCH_IMAGE names: every run goes through
  # Apptainer (here a stand-in that notes the image and runs the command).
  rm -rf shards study.csv
  cat >"$scratch/bin/apptainer" <<'STUB'
#!/bin/bash
[ "$1" = exec ] || { echo "apptainer: expected exec, got $1" >&2; exit 2; }
echo "$2" >>"$APPTAINER_LOG"
shift 2
exec "$@"
STUB
  chmod +x "$scratch/bin/apptainer"
  export APPTAINER_LOG=$scratch/apptainer.log
  FFTBENCH_IMAGE=$scratch/fftbench.sif run_array
  same_as_unsplit study.csv
  runs=$((last - first + 2))
  [ "$(grep -cx "$scratch/fftbench.sif" "$APPTAINER_LOG")" = "$runs" ] ||
    { echo "not every run went through the image: $(cat "$APPTAINER_LOG")"; exit 1; }
  # submit.sh submits the merge to wait for the whole array.
  cat >"$scratch/bin/sbatch" <<'STUB'
#!/bin/bash
echo "$*" >>"$SBATCH_LOG"
echo "4242"
STUB
  chmod +x "$scratch/bin/sbatch"
  export SBATCH_LOG=$scratch/sbatch.log
  bash "$examples/slurm/submit.sh" >/dev/null
  grep -q -- "--parsable .*study.sbatch" "$SBATCH_LOG" || { echo "submit.sh: no array job"; exit 1; }
  grep -q -- "--dependency=afterok:4242 .*merge.sbatch" "$SBATCH_LOG" ||
    { echo "submit.sh: the merge does not wait for the array: $(cat "$SBATCH_LOG")"; exit 1; }
  ;;
kubernetes)
  # Each pod of the Indexed Job as Kubernetes starts it (its command, its
  # environment, JOB_COMPLETION_INDEX), the shared volume a folder here;
  # then the merge Job's command.
  mkdir -p "$scratch/volume"
  python3 - "$examples/kubernetes" "$scratch/volume" <<'PY'
import os, subprocess, sys, yaml

folder, volume = sys.argv[1], sys.argv[2]

def jobs(name):
    with open(os.path.join(folder, name)) as f:
        return [d for d in yaml.safe_load_all(f) if d and d.get("kind") == "Job"]

def run(container, extra):
    mount = container["volumeMounts"][0]["mountPath"]
    env = dict(os.environ)
    for variable in container.get("env", []):
        env[variable["name"]] = variable["value"]
    env["STUDY"] = os.environ["STUDY"]
    env.update(extra)
    command = [part.replace(mount, volume) for part in container["command"] + container["args"]]
    subprocess.run(command, env=env, check=True)

study, = jobs("study.yaml")
spec = study["spec"]
assert spec["completionMode"] == "Indexed", "the study is not an Indexed Job"
shard, = spec["template"]["spec"]["containers"]
for index in range(spec["completions"]):
    run(shard, {"JOB_COMPLETION_INDEX": str(index)})
merge, = jobs("merge.yaml")
run(merge["spec"]["template"]["spec"]["containers"][0], {})
PY
  same_as_unsplit "$scratch/volume/study.csv"
  ;;
*)
  echo "unknown example $mode"; exit 2
  ;;
esac
echo "$mode: the merged study is the unsplit run's"
