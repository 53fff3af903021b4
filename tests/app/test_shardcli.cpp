// A study split with fftbench accuracy --shard and put together with fftbench
// merge, run as a user runs them: separate processes, shards in files, merged
// in any order into exactly the bytes of the unsplit run; --shard auto under
// each scheduler's variables; and every refusal of merge with its message and
// exit status.
#include "studies/accuracystudy.h"
#include "tests/app/clirun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using clirun::Outcome;

// The user's environment without a display or any scheduler's variables.
QProcessEnvironment plainEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A test run that is itself a Slurm task or a job of GNU parallel would otherwise pass its own
    // shard number on to --shard auto. Everything else in the environment is kept.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SLURM_ARRAY_TASK_ID",
          "SLURM_ARRAY_TASK_MIN", "SLURM_ARRAY_TASK_MAX", "SLURM_ARRAY_TASK_COUNT",
          "SLURM_ARRAY_TASK_STEP", "JOB_COMPLETION_INDEX", "PARALLEL_SEQ"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// Runs the program to its end as a separate process. Each variable is written NAME=value and is
// set on top of the plain environment; input becomes the whole of standard input.
Outcome runFftbench(const QStringList& args, const QStringList& variables = {},
                    const QByteArray& input = {})
{
    QProcessEnvironment env = plainEnvironment();
    // Splits at the first equals sign only: the second call takes all that follows it, so a value
    // may hold one itself.
    for (const QString& variable : variables)
        env.insert(variable.section('=', 0, 0), variable.section('=', 1));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(FFTBENCH_EXE), args);
    process.write(input);
    // Closing the channel is what tells merge - that the list of files has ended; without it the
    // process would go on waiting for more until the time below ran out.
    process.closeWriteChannel();
    // The limit is in milliseconds, two minutes for one run.
    EXPECT_TRUE(process.waitForFinished(120000)) << args.join(' ').toStdString();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// 100 draws: six whole chunks and a short one; three windows, of which one
// the engine weights from a formula and one designed.
const QStringList kStudy{"accuracy", "--windows", "Hamming, kaiser:8.6,Blackman-Harris",
                         "--noise",  "30",        "--freq",
                         "37",       "--draws",   "100",
                         "--seed",   "7"};
// Sweeps the noise where kStudy has a single level, with 60 draws, so that the split is also tried
// on a study with more than one noise level.
const QStringList kSweep{"accuracy", "--windows", "hft95,Cos2", "--freq", "37",
                         "--draws",  "60",        "--seed",     "3",      "--noise-levels",
                         "10:30:10", "--type",    "power"};

// Owns the directory that its shards are written to. The directory goes with the object, so it
// must outlive every run that reads the files.
class Shards
{
public:
    Shards() { EXPECT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Shard index of count of study, written to a file; its path.
    QString make(const QStringList& study, int index, int count)
    {
        const QString file = path(QStringLiteral("shard-%1-of-%2.txt").arg(index).arg(count));
        const Outcome shard = runFftbench(
            study + QStringList{"--shard", QStringLiteral("%1/%2").arg(index).arg(count),
                                "--output", file});
        EXPECT_EQ(shard.exitCode, 0) << shard.err.toStdString();
        // With --output the shard goes to the file alone, and nothing may appear on standard
        // output.
        EXPECT_TRUE(shard.out.isEmpty());
        return file;
    }

    // Shards count from 1 but the list from 0: files[2] of four is shard 3/4. The tests of
    // refusals below rely on this order.
    QStringList makeAll(const QStringList& study, int count)
    {
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files << make(study, i, count);
        return files;
    }

private:
    QTemporaryDir m_dir;
};

// The files as given, reversed, and shuffled.
std::vector<QStringList> ordersOf(const QStringList& files)
{
    QStringList reversed(files.rbegin(), files.rend());
    QStringList shuffled = files;
    // Seeded with the number of files, so a failing order comes back when the test is run again.
    // With one or two files the shuffle only repeats an order already listed.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(unsigned(files.size())));
    return {files, reversed, shuffled};
}

// Compares each merge with one unsplit run per format. Counts of 1, 2, 3, 7 and 6 take 19 shard
// runs, then 30 merges for five counts in three orders and two formats.
void expectMergesToTheUnsplitRun(const QStringList& study, const std::vector<int>& counts)
{
    const Outcome csv = runFftbench(study);
    const Outcome json = runFftbench(study + QStringList{"--format", "json"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    // One directory serves all counts, since a shard's file name holds the count as well as the
    // index.
    Shards shards;
    for (const int count : counts) {
        const QStringList files = shards.makeAll(study, count);
        for (const QStringList& order : ordersOf(files)) {
            const Outcome mergedCsv = runFftbench(QStringList{"merge"} + order);
            EXPECT_EQ(mergedCsv.exitCode, 0) << mergedCsv.err.toStdString();
            // A complete merge is silent on standard error; only a partial one has something to
            // say there.
            EXPECT_TRUE(mergedCsv.err.isEmpty()) << mergedCsv.err.toStdString();
            EXPECT_EQ(mergedCsv.out, csv.out) << count << " shards, CSV";
            const Outcome mergedJson =
                runFftbench(QStringList{"merge", "--format", "json"} + order);
            EXPECT_EQ(mergedJson.out, json.out) << count << " shards, JSON";
        }
    }
}

TEST(ShardedStudy, MergesToTheUnsplitRunByteForByte)
{
    // The last count is the number of whole chunks, 100 / 16 = 6 in integer division, and 7 gives
    // one shard for each chunk, the short one included.
    expectMergesToTheUnsplitRun(kStudy, {1, 2, 3, 7, 100 / AccuracyStudy::kChunkDraws});
}

TEST(ShardedStudy, AStudyOfSeveralEstimatorsMergesToTheUnsplitRunByteForByte)
{
    // Three estimators in one study, so the merge must also bring the results of each one together
    // unmixed.
    expectMergesToTheUnsplitRun(kStudy + QStringList{"--estimators", "ratio,lobe-fit,quinn2"},
                                {1, 3});
}

TEST(ShardedStudy, ASweepMergesToTheUnsplitSweepByteForByte)
{
    expectMergesToTheUnsplitRun(kSweep, {1, 2, 3, 7, 60 / AccuracyStudy::kChunkDraws});
}

// A tone list's study and sweep, with random phases, a quantiser and the
// bench's noise model, split and merged.
TEST(ShardedStudy, AToneListsStudyAndSweepMergeToTheUnsplitRunByteForByte)
{
    const QStringList tones{"accuracy",
                            "--tones",
                            "100.3:1,1000hz:0.5:random,300.7:0.25",
                            "--noise-model",
                            "uniform:40",
                            "--quantize",
                            "12",
                            "--rate",
                            "8000",
                            "--size",
                            "1024",
                            "--windows",
                            "Hamming,hft95",
                            "--draws",
                            "60",
                            "--seed",
                            "5"};
    expectMergesToTheUnsplitRun(tones, {1, 3});
    expectMergesToTheUnsplitRun(tones + QStringList{"--noise-levels", "10:30:20"}, {2, 5});
}

// Shards of lists that differ in any setting are not one study.
TEST(ShardedStudy, MergeRefusesShardsOfAnotherToneList)
{
    const QStringList tones{"accuracy", "--tones", "100.3:1", "--windows", "Hamming",
                            "--draws",  "32",      "--seed",  "5"};
    Shards shards;
    const QString first = shards.make(tones, 1, 2);
    const QString bench = shards.make(
        QStringList{"accuracy", "--windows", "Hamming", "--draws", "32", "--seed", "5"}, 2, 2);
    // Each pass gives the second shard one option that the first was made without, so one
    // differing setting must be enough for a refusal.
    for (const QStringList& other :
         {QStringList{"--rate", "2000"}, QStringList{"--size", "4096"},
          QStringList{"--quantize", "16"}, QStringList{"--noise-model", "gaussian:0.1"}}) {
        const QString second = shards.make(tones + other, 2, 2);
        const Outcome merged = runFftbench({"merge", first, second});
        EXPECT_EQ(merged.exitCode, 1) << other.join(' ').toStdString();
        EXPECT_TRUE(merged.err.contains("are shards of different studies"))
            << merged.err.toStdString();
        EXPECT_TRUE(merged.out.isEmpty());
    }
    const Outcome mixed = runFftbench({"merge", first, bench});
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_TRUE(mixed.err.contains("are shards of different studies")) << mixed.err.toStdString();
}

// "-" reads the files' names from standard input, one a line.
TEST(ShardedStudy, MergeReadsTheFileListFromStandardInput)
{
    Shards shards;
    const QStringList files = shards.makeAll(kStudy, 3);
    // The list ends in an empty line, which must not be taken for the name of a file.
    const Outcome merged = runFftbench({"merge", "-", "--output", shards.path("merged.csv")}, {},
                                       (files.join('\n') + "\n\n").toUtf8());
    EXPECT_EQ(merged.exitCode, 0) << merged.err.toStdString();
    EXPECT_TRUE(merged.out.isEmpty());
    QFile written(shards.path("merged.csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file must hold the same bytes that the unsplit study prints to standard output.
    EXPECT_EQ(written.readAll(), runFftbench(kStudy).out);
}

// Each scheduler's variables, as it sets them, name the same shard as
// --shard I/N does.
TEST(ShardedStudy, AutoTakesTheShardFromTheScheduler)
{
    // The shard is the I/N expected from the variables; extra holds the options that a scheduler's
    // user must add.
    struct Case
    {
        const char* scheduler;
        QStringList variables;
        QStringList extra;
        const char* shard;
    };
    // A Slurm index is turned into a position in its range: for 1-7:2, task 5 is (5 - 1) / 2 + 1 =
    // 3 of (7 - 1) / 2 + 1 = 4. Kubernetes counts from 0, so index 0 is shard 1, while GNU
    // parallel counts from 1. Neither of the two tells the total, which is why they need --shards.
    const Case cases[] = {
        {"Slurm array 0-3",
         {"SLURM_ARRAY_TASK_ID=2", "SLURM_ARRAY_TASK_MIN=0", "SLURM_ARRAY_TASK_MAX=3",
          "SLURM_ARRAY_TASK_COUNT=4"},
         {},
         "3/4"},
        {"Slurm array 1-7:2",
         {"SLURM_ARRAY_TASK_ID=5", "SLURM_ARRAY_TASK_MIN=1", "SLURM_ARRAY_TASK_MAX=7",
          "SLURM_ARRAY_TASK_STEP=2", "SLURM_ARRAY_TASK_COUNT=4"},
         {},
         "3/4"},
        {"Kubernetes", {"JOB_COMPLETION_INDEX=0"}, {"--shards", "4"}, "1/4"},
        {"GNU parallel", {"PARALLEL_SEQ=4"}, {"--shards", "4"}, "4/4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheduler);
        const Outcome automatic =
            runFftbench(kStudy + QStringList{"--shard", "auto"} + c.extra, c.variables);
        const Outcome explicitShard = runFftbench(kStudy + QStringList{"--shard", c.shard});
        EXPECT_EQ(automatic.exitCode, 0) << automatic.err.toStdString();
        EXPECT_EQ(automatic.out, explicitShard.out);
        // Two runs that both printed nothing would also be equal; the header line shows that a
        // shard was really written.
        EXPECT_TRUE(automatic.out.startsWith("fftbench-partial-study 1\n"));
    }
}

TEST(ShardedStudy, AutoSaysWhatItLookedForOrFound)
{
    struct Case
    {
        const char* name;
        QStringList variables;
        QStringList extra;
        const char* message;
    };
    // The cases run from no scheduler at all to too many. In the Slurm list, 1 to 9 without a step
    // would be nine tasks and not the three counted, so no place in a range can be given to task
    // 5.
    const Case cases[] = {
        {"none",
         {},
         {},
         "--shard auto: no scheduler found: looked for SLURM_ARRAY_TASK_ID (a "
         "Slurm array job), JOB_COMPLETION_INDEX (a Kubernetes Indexed Job) and "
         "PARALLEL_SEQ (GNU parallel)"},
        {"Kubernetes without N",
         {"JOB_COMPLETION_INDEX=1"},
         {},
         "under a Kubernetes Indexed Job, --shards N gives the number of shards"},
        {"parallel beyond N",
         {"PARALLEL_SEQ=5"},
         {"--shards", "4"},
         "GNU parallel gives shard 5/4"},
        {"two schedulers",
         {"PARALLEL_SEQ=1", "JOB_COMPLETION_INDEX=1"},
         {"--shards", "4"},
         "more than one scheduler found (JOB_COMPLETION_INDEX, PARALLEL_SEQ)"},
        {"Slurm list",
         {"SLURM_ARRAY_TASK_ID=5", "SLURM_ARRAY_TASK_MIN=1", "SLURM_ARRAY_TASK_MAX=9",
          "SLURM_ARRAY_TASK_COUNT=3"},
         {},
         "not a range MIN-MAX[:STEP]"},
        {"Slurm not a number",
         {"SLURM_ARRAY_TASK_ID=x", "SLURM_ARRAY_TASK_MIN=1", "SLURM_ARRAY_TASK_COUNT=3"},
         {},
         "Slurm sets SLURM_ARRAY_TASK_ID to a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome refused =
            runFftbench(kStudy + QStringList{"--shard", "auto"} + c.extra, c.variables);
        // Status 2 is that of a usage error, as for any bad option; merge refuses bad files with
        // 1.
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.out.isEmpty());
        EXPECT_TRUE(refused.err.contains(c.message)) << refused.err.toStdString();
        // One newline means one line of message, without the usage text after it.
        EXPECT_EQ(refused.err.count('\n'), 1) << refused.err.toStdString();
    }
}

// Each refusal names the files, exits with 1 and writes nothing, not even
// over an --output file that exists.
TEST(ShardedStudy, MergeRefusesWhatIsNotOneWholeStudy)
{
    Shards shards;
    const QStringList four = shards.makeAll(kStudy, 4);
    // Has a path of its own because make() names files by index and count only, and would write
    // this shard over four[1].
    const QString otherSeed = shards.path("other-seed.txt");
    QStringList withOtherSeed = kStudy;
    // Replaces the value that follows --seed in a copy of the list, 7 by 8; all else stays equal,
    // so the seed alone makes it another study.
    withOtherSeed[withOtherSeed.indexOf("--seed") + 1] = "8";
    ASSERT_EQ(
        runFftbench(withOtherSeed + QStringList{"--shard", "2/4", "--output", otherSeed}).exitCode,
        0);
    // Covers the first half of the draws, and so also those of shard 2/4, the second quarter.
    const QString half = shards.make(kStudy, 1, 2);
    const QString cut = shards.path("cut.txt");
    {
        // The block closes both files at its end, which puts the cut copy on disk before a merge
        // reads it.
        QFile whole(four[1]);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile part(cut);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        // Keeps the first two thirds, so the beginning of the file is intact and only its end is
        // lost.
        part.write(bytes.left(bytes.size() * 2 / 3));
    }
    const QString kept = shards.path("kept.csv");
    struct Case
    {
        const char* name;
        QStringList files;
        QString message;
    };
    // The messages put file names in curly quotes.
    const auto quoted = [](const QString& file) {
        return QStringLiteral("\u201c%1\u201d").arg(file);
    };
    // Each case spoils one thing in an otherwise whole set of four. The messages are matched as
    // parts of the output, so the last may stop at "it ends" and leave open where.
    const Case cases[] = {
        {"different studies",
         {four[0], otherSeed, four[2], four[3]},
         quoted(four[0]) + " and " + quoted(otherSeed) + " are shards of different studies"},
        {"a shard missing", {four[0], four[1], four[3]}, "shard 3/4 is missing"},
        {"a shard twice",
         {four[0], four[1], four[2], four[3], four[2]},
         "shard 3/4 is given twice: " + quoted(four[2]) + " and " + quoted(four[2])},
        {"overlapping shards",
         {half, four[1], four[2], four[3]},
         "shards 1/2 (" + quoted(half) + ") and 2/4 (" + quoted(four[1]) + ") overlap"},
        {"a cut file",
         {four[0], cut, four[2], four[3]},
         quoted(cut) + " is not a whole shard of a study: it ends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Written afresh for each case, so that one case's damage cannot pass into the next,
            // and closed at the end of the block before merge is given the path.
            QFile file(kept);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old contents\n");
        }
        const Outcome refused = runFftbench(QStringList{"merge", "--output", kept} + c.files);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.out.isEmpty());
        // The quotes around the names are not ASCII, so the bytes are decoded before they are
        // compared.
        EXPECT_TRUE(QString::fromLocal8Bit(refused.err).contains(c.message))
            << refused.err.toStdString();
        EXPECT_EQ(refused.err.count('\n'), 1) << refused.err.toStdString();
        // A merge that emptied its output file before it had checked the shards would be caught
        // here.
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old contents\n"));
    }
}

// --partial merges what is there and says how much that is; its rows count
// the draws covered.
TEST(ShardedStudy, PartialMergeSaysHowManyDrawsItCovers)
{
    Shards shards;
    const QStringList four = shards.makeAll(kStudy, 4);
    // The shards are given last first, and the two missing ones lie between them, so the gap is in
    // the middle of the study.
    const Outcome merged = runFftbench({"merge", "--partial", four[3], four[0]});
    EXPECT_EQ(merged.exitCode, 0) << merged.err.toStdString();
    // With chunks of 16 draws the study is 6 * 16 + 4, and the 36 covered are two whole chunks and
    // the short last one, 2 * 16 + 4. The whole of standard error is compared, so nothing else may
    // be printed there.
    EXPECT_EQ(merged.err, QByteArray("fftbench: a partial result: it covers 36 of the study's "
                                     "100 draws; shards 2/4, 3/4 are missing\n"));
    const QList<QByteArray> lines = merged.out.trimmed().split('\n');
    // Finds the column by its name in the header line; indexOf gives -1 if there is none, and the
    // check below stops the test before that is used as an index.
    const int draws = int(lines[0].split(',').indexOf("draws"));
    ASSERT_GE(draws, 0);
    // Starts at 1 to pass over the header.
    for (qsizetype r = 1; r < lines.size(); ++r)
        EXPECT_EQ(lines[r].split(',')[draws], QByteArray("36"));
}

TEST(ShardedStudy, MergeHelpNamesItsFiles)
{
    const Outcome help = runFftbench({"merge", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: fftbench merge [options] FILE...\n"))
        << help.out.toStdString();
    // The newline and the two spaces make sure that the option has an entry of its own in the list
    // and is not just mentioned in a sentence.
    EXPECT_TRUE(help.out.contains("\n  --partial ")) << help.out.toStdString();
}

} // namespace
