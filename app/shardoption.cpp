/*
 * Finds which shard a run computes, either from an explicit I/N or from the environment of the one
 * scheduler that is present. For auto, automaticShard picks the scheduler, slurmShard or
 * numberedShard works out a 1-based index and a count, and checked validates the pair. Numbers
 * stay long long until their range is known, and only then become the ints of a Shard. Failures
 * throw UsageError, so a shard that is returned has passed studyshard::valid.
 */
#include "app/shardoption.h"

#include "app/options.h"

#include <QStringList>

#include <limits>

namespace commandline {

namespace {

// Being noreturn, it lets callers use a value right after the test that refuses its absence.
[[noreturn]] void refuse(const QString& what)
{
    throw UsageError{QStringLiteral("--shard auto: ") + what};
}

// Surrounding blanks are allowed; empty text, other characters and values beyond long long give no
// number.
std::optional<long long> number(const QString& text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A variable the scheduler must have set to a whole number.
long long variable(const char* name, const char* scheduler)
{
    const QString text = qEnvironmentVariable(name);
    const std::optional<long long> value = number(text);
    if (!value)
        refuse(QStringLiteral("%1 sets %2 to a whole number, not \u201c%3\u201d")
                   .arg(QLatin1String(scheduler), QLatin1String(name), text));
    return *value;
}

// The range is tested before narrowing, so a huge count cannot wrap into a plausible int. A pair
// that does not fit becomes 0/0, which valid has to reject; the message still shows the numbers as
// received.
studyshard::Shard checked(long long index, long long count, const QString& where)
{
    const bool fits = count >= 1 && count <= studyshard::kMaxShards && index >= 1 && index <= count;
    const studyshard::Shard shard{fits ? int(index) : 0, fits ? int(count) : 0};
    if (!studyshard::valid(shard))
        refuse(QStringLiteral("%1 gives shard %2/%3, which is not %4")
                   .arg(where)
                   .arg(index)
                   .arg(count)
                   .arg(QString::fromStdString(studyshard::rule())));
    return shard;
}

// The tasks of a Slurm array with a range MIN-MAX[:STEP]; a list of task ids
// has no place for a task to be counted from.
studyshard::Shard slurmShard(const QString& shards)
{
    const char* slurm = "Slurm";
    const long long id = variable("SLURM_ARRAY_TASK_ID", slurm);
    const long long min = variable("SLURM_ARRAY_TASK_MIN", slurm);
    const long long count = variable("SLURM_ARRAY_TASK_COUNT", slurm);
    const long long step = qEnvironmentVariableIsSet("SLURM_ARRAY_TASK_STEP")
                               ? variable("SLURM_ARRAY_TASK_STEP", slurm)
                               : 1;
    // A task's place can be computed only in an evenly spaced range. Ids 10, 20, 30 have MIN 10,
    // STEP 10, COUNT 3, and 10 + 2 * 10 matches MAX 30. The list 1,5,7 with step 1 would need MAX
    // 3 and is refused. Testing step >= 1 first also keeps the remainder from dividing by zero.
    const bool evenRange = step >= 1 && (id - min) % step == 0 &&
                           (!qEnvironmentVariableIsSet("SLURM_ARRAY_TASK_MAX") ||
                            variable("SLURM_ARRAY_TASK_MAX", slurm) == min + (count - 1) * step);
    if (!evenRange)
        refuse(QStringLiteral("the Slurm array's task ids are not a range MIN-MAX[:STEP]; give "
                              "--shard I/N for each task"));
    // --shards is optional here but must agree when given. Text that is no number compares unequal
    // to count and is refused as well.
    if (!shards.isEmpty() && number(shards) != count)
        refuse(QStringLiteral("--shards %1 differs from the Slurm array's %2 tasks")
                   .arg(shards)
                   .arg(count));
    // Id 20 of 10, 20, 30 gives (20 - 10) / 10 + 1 = 2, so shard 2/3. An id below MIN gives an
    // index under 1, which checked refuses.
    return checked((id - min) / step + 1, count, QStringLiteral("the Slurm array job"));
}

// Kubernetes and GNU parallel number the job; --shards gives N.
studyshard::Shard numberedShard(long long index, const QString& shards, const QString& scheduler)
{
    // These schedulers' variables give only the job's own number, so the count must come from the
    // user. A job number above N fails in checked.
    if (shards.isEmpty())
        refuse(QStringLiteral("under %1, --shards N gives the number of shards").arg(scheduler));
    const std::optional<long long> count = number(shards);
    if (!count)
        throw UsageError{QStringLiteral("--shards: \u201c%1\u201d is not a whole number in 1..%2")
                             .arg(shards)
                             .arg(studyshard::kMaxShards)};
    return checked(index, *count, scheduler);
}

studyshard::Shard automaticShard(const QString& shards)
{
    // All three are looked up before choosing, so that one scheduler running inside another is
    // reported and not settled by the order of the tests. A variable set to nothing counts as
    // found and is then refused as no whole number.
    QStringList found;
    if (qEnvironmentVariableIsSet("SLURM_ARRAY_TASK_ID"))
        found << QStringLiteral("SLURM_ARRAY_TASK_ID");
    if (qEnvironmentVariableIsSet("JOB_COMPLETION_INDEX"))
        found << QStringLiteral("JOB_COMPLETION_INDEX");
    if (qEnvironmentVariableIsSet("PARALLEL_SEQ"))
        found << QStringLiteral("PARALLEL_SEQ");
    if (found.isEmpty())
        refuse(QStringLiteral("no scheduler found: looked for SLURM_ARRAY_TASK_ID (a Slurm array "
                              "job), JOB_COMPLETION_INDEX (a Kubernetes Indexed Job) and "
                              "PARALLEL_SEQ (GNU parallel)"));
    if (found.size() > 1)
        refuse(QStringLiteral("more than one scheduler found (%1); give --shard I/N")
                   .arg(found.join(QStringLiteral(", "))));
    if (found.front() == QLatin1String("SLURM_ARRAY_TASK_ID"))
        return slurmShard(shards);
    // The completion index starts at 0 and shards at 1: index 3 with --shards 8 is shard 4/8.
    if (found.front() == QLatin1String("JOB_COMPLETION_INDEX"))
        return numberedShard(variable("JOB_COMPLETION_INDEX", "Kubernetes") + 1, shards,
                             QStringLiteral("a Kubernetes Indexed Job"));
    return numberedShard(variable("PARALLEL_SEQ", "GNU parallel"), shards,
                         QStringLiteral("GNU parallel"));
}

} // namespace

std::optional<studyshard::Shard> shardOption(const std::optional<QString>& shardText,
                                             const std::optional<QString>& shardsText)
{
    if (!shardText) {
        if (shardsText)
            throw UsageError{QStringLiteral("--shards goes with --shard auto")};
        return std::nullopt;
    }
    const QString& shard = *shardText;
    if (shard == QLatin1String("auto")) {
        // A blank --shards must be caught here, because automaticShard takes empty text to mean
        // that the option was not given.
        if (shardsText && shardsText->trimmed().isEmpty())
            throw UsageError{QStringLiteral("--shards: \u201c%1\u201d is not a whole number in "
                                            "1..%2")
                                 .arg(*shardsText)
                                 .arg(studyshard::kMaxShards)};
        return automaticShard(shardsText.value_or(QString()));
    }
    if (shardsText)
        throw UsageError{QStringLiteral("--shards goes with --shard auto, not --shard I/N")};
    // Exactly two parts are needed: "2/8" and "2 / 8" both parse, while "2" and "1/2/3" leave both
    // numbers unset and end as 0/0.
    const QStringList parts = shard.split(QLatin1Char('/'));
    const std::optional<long long> index = parts.size() == 2 ? number(parts[0]) : std::nullopt;
    const std::optional<long long> count = parts.size() == 2 ? number(parts[1]) : std::nullopt;
    // Only guards the conversion to int. Zero passes, so whether 0/4 is a shard is left to
    // studyshard::valid.
    const auto fitsInt = [](const std::optional<long long>& v) {
        return v && *v >= 0 && *v <= std::numeric_limits<int>::max();
    };
    const bool fits = fitsInt(index) && fitsInt(count);
    const studyshard::Shard parsed{fits ? int(*index) : 0, fits ? int(*count) : 0};
    if (!studyshard::valid(parsed))
        throw UsageError{QStringLiteral("--shard: \u201c%1\u201d is not %2 or auto")
                             .arg(shard, QString::fromStdString(studyshard::rule()))};
    return parsed;
}

} // namespace commandline
