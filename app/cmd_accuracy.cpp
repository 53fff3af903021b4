// fftbench accuracy: a Monte Carlo accuracy study at one noise level, or a
// sweep of studies over noise levels, with a progress line and Ctrl+C; or one
// shard of such a study, written as a partial result for fftbench merge. The
// signal is the bench's test signal, or a tone list given as export and
// measure take it (sourceoptions.h).
#include "app/commandline.h"
#include "app/commands.h"
#include "app/interrupt.h"
#include "app/options.h"
#include "app/output.h"
#include "app/progressline.h"
#include "app/recordwriter.h"
#include "app/shardoption.h"
#include "app/sourceoptions.h"
#include "app/studyoutput.h"
#include "rchart/chartfiles.h"
#include "studies/accuracystudy.h"
#include "studies/accuracysweep.h"
#include "studies/partialstudy.h"
#include "studies/records.h"
#include "studies/studyprogress.h"
#include "studies/studysource.h"
#include "studies/studysummary.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace commandline {

namespace {

// Rung once by a job's last worker, so that waiting for the job ends as soon
// as it does rather than at the next look at its progress: a shard of a
// split study lasts a fraction of a second, and up to a whole progress
// period lost at its end would add up over the shards.
class Doorbell
{
public:
    void ring()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_rung = true;
        }
        m_condition.notify_all();
    }
    // Waits until the bell has rung, or for period at most.
    void waitFor(std::chrono::milliseconds period)
    {
        std::unique_lock lock(m_mutex);
        m_condition.wait_for(lock, period, [this] { return m_rung; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_rung = false;
};

// Runs job (a study or sweep started with bell.ring() as its finished
// callback) to its end, showing its progress, and cancels it at Ctrl+C.
// progress() answers the units done of the total and whether the job has
// ended. Answers false when interrupted.
template <typename Job, typename Progress> bool await(Job& job, Doorbell& bell, Progress progress)
{
    ProgressLine line;
    bool done = false;
    while (!done && !interrupted()) {
        const auto [count, ended] = progress();
        line.show(count);
        done = ended;
        if (!done)
            bell.waitFor(std::chrono::milliseconds(50));
    }
    line.clear();
    if (interrupted())
        job.cancel();
    job.wait();
    return !interrupted();
}

// More threads than this are no use on any machine the bench runs on.
constexpr int kMaxThreads = 1024;

struct NoiseLevels
{
    int from;
    int to;
    int step;
};

// FROM:TO:STEP as AccuracySweep::validNoiseLevels accepts it.
NoiseLevels noiseLevels(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    std::array<int, 3> values{};
    bool ok = parts.size() == 3;
    for (int i = 0; ok && i < 3; ++i)
        values[std::size_t(i)] = parts[i].toInt(&ok);
    const NoiseLevels levels{values[0], values[1], values[2]};
    if (!ok || !AccuracySweep::validNoiseLevels(levels.from, levels.to, levels.step))
        throw UsageError{QStringLiteral("--noise-levels: \u201c%1\u201d is not %2")
                             .arg(text, QString::fromStdString(AccuracySweep::noiseLevelsRule()))};
    return levels;
}

std::uint64_t seedValue(const QString& text)
{
    bool ok = false;
    const qulonglong seed = text.toULongLong(&ok);
    if (!ok || seed > records::kMaxRecordSeed)
        throw UsageError{QStringLiteral("--seed: \u201c%1\u201d is not a whole number in 0..%2")
                             .arg(text)
                             .arg(records::kMaxRecordSeed)};
    return seed;
}

// The results of one study at settings.noise (of its part, if it has one);
// empty when interrupted.
std::optional<std::vector<StudyResult>> studyResults(const StudySettings& settings)
{
    Doorbell bell; // outlives the study's workers, which ring it
    AccuracyStudy study(settings);
    study.start([&bell] { bell.ring(); });
    const bool complete = await(study, bell, [&] {
        const StudyProgress p = study.progress();
        return std::pair(studyprogress::Count{p.done, p.total}, study.finished());
    });
    if (!complete)
        return std::nullopt;
    return std::vector<StudyResult>{study.wait()};
}

// The results of a study at each of the levels, level by level, each drawing
// its part of parts if there are any; empty when interrupted.
std::optional<std::vector<StudyResult>> sweepResults(const StudySettings& settings,
                                                     const NoiseLevels& levels,
                                                     const std::vector<ChunkRange>& parts)
{
    Doorbell bell; // outlives the sweep's thread, which rings it
    AccuracySweep sweep(settings, levels.from, levels.to, levels.step, parts);
    // Draws of the levels before each level, and of all of them.
    std::vector<long long> before{0};
    for (std::size_t l = 0; l < sweep.levels().size(); ++l)
        before.push_back(before.back() + (parts.empty()
                                              ? settings.draws
                                              : studysummary::drawsIn(parts[l], settings.draws)));
    sweep.start([](const StudyResult&) {}, [&bell] { bell.ring(); });
    const bool complete = await(sweep, bell, [&] {
        const SweepProgress p = sweep.progress();
        const bool ended = p.levelsDone == p.levels;
        const long long done =
            ended ? before.back() : before[std::size_t(p.levelsDone)] + p.level.done;
        return std::pair(studyprogress::Count{done, before.back()}, ended);
    });
    if (!complete)
        return std::nullopt;
    return sweep.results();
}

std::optional<std::vector<StudyResult>> results(const StudySettings& settings,
                                                const std::optional<NoiseLevels>& levels,
                                                const std::optional<studyshard::Shard>& shard)
{
    const int chunks = studyshard::chunkCount(settings.draws);
    if (!levels) {
        StudySettings study = settings;
        if (shard)
            study.part = studyshard::parts(*shard, 1, chunks).front();
        return studyResults(study);
    }
    const int count =
        int(AccuracySweep::noiseLevels(levels->from, levels->to, levels->step).size());
    return sweepResults(settings, *levels,
                        shard ? studyshard::parts(*shard, count, chunks)
                              : std::vector<ChunkRange>{});
}

// Writes data to standard output, or to path ("-" too) so that a failed write
// leaves what was there.
int writeResult(const std::string& data, const QString& path)
{
    if (path.isEmpty() || path == QLatin1String("-")) {
        writeOut(data);
        return kSuccess;
    }
    if (const auto failure = chartfiles::saveBytes(path, data.data(), qint64(data.size()))) {
        writeError(QStringLiteral("cannot write \u201c%1\u201d: %2").arg(path, *failure));
        return kRunFailure;
    }
    return kSuccess;
}

// The tone list of --tones with its noise model, quantiser, --size and
// --rate, as a study draws it (a phase left out is random in every draw);
// empty without --tones. Throws UsageError for a bad value (naming the
// option), for --size without --tones, and for --noise or --freq, which set
// the test signal, with it.
std::optional<StudySource> studySource(const QCommandLineParser& parser,
                                       const QCommandLineOption& sizeOption, const RunSettings& run,
                                       records::Record& fields)
{
    const bool tones = parser.isSet(QStringLiteral("tones"));
    if (!tones && parser.isSet(sizeOption))
        throw UsageError{QStringLiteral("--size is the size of a tone list's study: give --tones "
                                        "too (the test signal's study has the window's 2048)")};
    const std::optional<int> size =
        tones && parser.isSet(sizeOption)
            ? std::optional(transformSize(QStringLiteral("size"), parser.value(sizeOption)))
            : std::nullopt;
    const SourceChoice choice =
        readSource(parser, run, size, false, signalsource::DefaultPhase::random);
    if (!choice.source)
        return std::nullopt;
    for (const char* option : {"noise", "freq"})
        if (parser.isSet(QLatin1String(option)))
            throw UsageError{QStringLiteral("--%1 sets the test signal; a tone list's noise is "
                                            "--noise-model")
                                 .arg(QLatin1String(option))};
    fields = sourceSettings(choice);
    return StudySource{choice.tones.toStdString(), choice.noiseModel.toStdString(),
                       choice.quantize.toStdString(), choice.source->size(),
                       choice.source->sampleRate()};
}

} // namespace

int accuracyCommand(const QStringList& args)
{
    QCommandLineParser parser;
    addSettingsOptions(parser);
    const QCommandLineOption windowsList = windowsOption();
    const QCommandLineOption drawsOption(QStringLiteral("draws"),
                                         QStringLiteral("Noise draws K, %1..%2 (default %3).")
                                             .arg(study::kMinDraws)
                                             .arg(study::kMaxDraws)
                                             .arg(study::kDefaultDraws),
                                         "K", QString::number(study::kDefaultDraws));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        "Seed of the study's noise (default 0).", "S", "0");
    const QCommandLineOption levelsOption(
        QStringLiteral("noise-levels"),
        "A sweep over noise levels FROM, FROM+STEP, ... up to TO instead of one study at --noise.",
        "FROM:TO:STEP");
    const QCommandLineOption formatOption(QStringLiteral("format"),
                                          "Output: csv (default) or json.", "FORMAT", "csv");
    const QCommandLineOption shardOptionText(
        QStringLiteral("shard"),
        "Run only shard I of N of the study's draws and write its partial result for "
        "fftbench merge; auto takes I and N from a Slurm array job, a Kubernetes Indexed Job "
        "or GNU parallel.",
        "I/N|auto");
    const QCommandLineOption shardsOption(QStringLiteral("shards"),
                                          "With --shard auto: the number of shards N, where the "
                                          "scheduler gives only I (Kubernetes, GNU parallel).",
                                          "N");
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          "Write to FILE instead of standard output.", "FILE");
    const QCommandLineOption threadsOption(
        QStringLiteral("threads"),
        QStringLiteral("Threads, 0..%1 (default 0: one per core); the results do not depend on "
                       "it.")
            .arg(kMaxThreads),
        "T", "0");
    const QCommandLineOption estimatorsOption(
        QStringLiteral("estimators"),
        QStringLiteral("Comma-separated estimators, each measured on every window's transform: "
                       "%1, or all (default ratio).")
            .arg(QString::fromStdString(estimatorkind::acceptedNames())),
        "LIST", "ratio");
    const QCommandLineOption sizeOption = transformSizeOption();
    parser.addOptions({windowsList, estimatorsOption, drawsOption, seedOption, levelsOption,
                       formatOption, shardOptionText, shardsOption, outputOption, threadsOption,
                       sizeOption});
    addSynthesisOptions(parser);
    if (!parse(parser, args,
               QStringLiteral("Runs a Monte Carlo accuracy study of the panel's estimates for "
                              "each window and prints bias, RMSE and the Cramer-Rao bound; "
                              "of the test signal, or of the tones of --tones.")))
        return kSuccess;
    const RunSettings run = readSettings(parser);
    records::Record sourceFields;
    const std::optional<StudySource> source = studySource(parser, sizeOption, run, sourceFields);
    const bool json = choice(parser, formatOption, {"csv", "json"}) == "json";
    const WindowList windows = windowList(parser, windowsList);
    StudySettings settings;
    settings.noise = run.noise;
    settings.harmonic = run.harmonic;
    settings.source = source;
    settings.windows = windows.parsed;
    settings.estimators = estimatorList(parser.value(estimatorsOption));
    settings.draws = wholeNumber(parser, drawsOption, study::kMinDraws, study::kMaxDraws);
    settings.seed = seedValue(parser.value(seedOption));
    settings.threads = wholeNumber(parser, threadsOption, 0, kMaxThreads);
    const std::optional<NoiseLevels> levels =
        parser.isSet(levelsOption) ? std::optional(noiseLevels(parser.value(levelsOption)))
                                   : std::nullopt;
    if (levels && source && !studysource::sweepable(*source))
        throw UsageError{QStringLiteral("--noise-levels: a sweep of --tones varies the range N "
                                        "of --noise-model uniform:N, and \u201c%1\u201d has "
                                        "none; give uniform:N or no sweep")
                             .arg(QString::fromStdString(source->noiseModel))};
    const std::optional<studyshard::Shard> shard =
        shardOption(parser.value(shardOptionText), parser.value(shardsOption));
    if (shard && parser.isSet(formatOption))
        throw UsageError{QStringLiteral("--format does not apply to a shard, whose partial "
                                        "result has a form of its own; give it to fftbench merge")};

    // A tone list's settings are its own; the test signal's noise and
    // harmonic do not apply to it.
    records::Record settingsFields = source ? sourceFields : settingsRecord(run);
    settingsFields.push_back({"windows", windows.names.join(',').toStdString()});
    settingsFields.push_back({"draws", double(settings.draws)});
    settingsFields.push_back({"seed", double(settings.seed)});
    if (levels)
        settingsFields.push_back({"noise_levels", parser.value(levelsOption).toStdString()});
    const StudyOutput output{recordwriter::jsonObject(settingsFields), windows.names,
                             settings.seed};

    // Noted from here on, so that a Ctrl+C while the study is planned stops
    // it as well.
    const InterruptNoted interrupts;
    std::optional<std::vector<StudyResult>> done;
    try {
        done = results(settings, levels, shard);
    } catch (const std::invalid_argument& e) {
        throw UsageError{QString::fromStdString(e.what())};
    }
    if (!done)
        return kInterrupted;
    const std::string text = shard ? partialstudy::text(partialstudy::fromResults(
                                         settings, *done, *shard, studyLabels(output)))
                                   : studyText(output, *done, json);
    return writeResult(text, parser.value(outputOption));
}

} // namespace commandline
