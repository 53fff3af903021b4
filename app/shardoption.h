// Which shard of a split study a run is: --shard I/N, or --shard auto with
// I and N from the scheduler the run is under. Known schedulers and what
// they set:
//   Slurm array job      SLURM_ARRAY_TASK_ID, _MIN, _COUNT (and _STEP, _MAX
//                        when the range has a step): I from the task's
//                        place in the range, N the task count
//   Kubernetes Indexed   JOB_COMPLETION_INDEX (0-based); N by --shards N,
//   Job                  the Job's completions
//   GNU parallel         PARALLEL_SEQ (1-based job number); N by --shards N
// Every failure is a UsageError naming what was looked for or found.
#pragma once

#include "studies/studyshard.h"

#include <QString>

#include <optional>

namespace commandline {

// The shard asked for by the --shard text and --shards text (each empty when
// the option was not given); none without --shard.
std::optional<studyshard::Shard> shardOption(const QString& shard, const QString& shards);

} // namespace commandline
