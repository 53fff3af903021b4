// fftbench accuracy: a Monte Carlo accuracy study at one noise level, or a
// sweep of studies over noise levels, with a progress line and Ctrl+C.
#include "analysis/accuracystudy.h"
#include "analysis/accuracysweep.h"
#include "analysis/records.h"
#include "analysis/studyprogress.h"
#include "app/commandline.h"
#include "app/commands.h"
#include "app/interrupt.h"
#include "app/options.h"
#include "app/output.h"
#include "app/progressline.h"
#include "app/recordwriter.h"

#include <array>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace commandline {

namespace {

// Runs job (a started study or sweep) to its end, showing its progress, and
// cancels it at Ctrl+C. progress() answers the units done of the total and
// whether the job has ended. Answers false when interrupted.
template <typename Job, typename Progress> bool await(Job& job, Progress progress)
{
    ProgressLine line;
    bool done = false;
    while (!done && !interrupted()) {
        const auto [count, ended] = progress();
        line.show(count);
        done = ended;
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    line.clear();
    if (interrupted())
        job.cancel();
    job.wait();
    return !interrupted();
}

// The rows of a study, each naming its window as the user did.
void appendStudyRows(std::vector<records::Record>& rows, const StudyResult& result,
                     std::uint64_t seed, const QStringList& names)
{
    std::vector<records::Record> studyRows = records::studyRecords(result, seed);
    std::size_t r = 0;
    for (std::size_t w = 0; w < result.windows.size(); ++w) {
        for (std::size_t c = 0; c < result.windows[w].components.size(); ++c)
            studyRows[r++][0] = records::windowField(names[int(w)].toStdString());
    }
    rows.insert(rows.end(), studyRows.begin(), studyRows.end());
}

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

// The rows of one study at settings.noise; empty when interrupted.
std::optional<std::vector<records::Record>> studyRows(const StudySettings& settings,
                                                      const QStringList& names)
{
    AccuracyStudy study(settings);
    study.start();
    const bool complete = await(study, [&] {
        const StudyProgress p = study.progress();
        return std::pair(studyprogress::Count{p.done, p.total}, study.finished());
    });
    if (!complete)
        return std::nullopt;
    std::vector<records::Record> rows;
    appendStudyRows(rows, study.wait(), settings.seed, names);
    return rows;
}

// The rows of a study at each of the levels, level by level; empty when
// interrupted.
std::optional<std::vector<records::Record>>
sweepRows(const StudySettings& settings, const NoiseLevels& levels, const QStringList& names)
{
    AccuracySweep sweep(settings, levels.from, levels.to, levels.step);
    sweep.start([](const StudyResult&) {});
    const bool complete = await(sweep, [&] {
        const SweepProgress p = sweep.progress();
        return std::pair(studyprogress::sweepDraws(p, settings.draws), p.levelsDone == p.levels);
    });
    if (!complete)
        return std::nullopt;
    std::vector<records::Record> rows;
    for (const StudyResult& result : sweep.results())
        appendStudyRows(rows, result, settings.seed, names);
    return rows;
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
    parser.addOptions({windowsList, drawsOption, seedOption, levelsOption, formatOption});
    if (!parse(parser, args,
               QStringLiteral("Runs a Monte Carlo accuracy study of the panel's estimates for "
                              "each window and prints bias, RMSE and the Cramer-Rao bound.")))
        return kSuccess;
    const RunSettings run = readSettings(parser);
    const bool json = choice(parser, formatOption, {"csv", "json"}) == "json";
    const WindowList windows = windowList(parser, windowsList);
    StudySettings settings;
    settings.noise = run.noise;
    settings.harmonic = run.harmonic;
    settings.windows = windows.parsed;
    settings.draws = wholeNumber(parser, drawsOption, study::kMinDraws, study::kMaxDraws);
    settings.seed = seedValue(parser.value(seedOption));
    const std::optional<NoiseLevels> levels =
        parser.isSet(levelsOption) ? std::optional(noiseLevels(parser.value(levelsOption)))
                                   : std::nullopt;

    // Noted from here on, so that a Ctrl+C while the study is planned stops
    // it as well.
    const InterruptNoted interrupts;
    std::optional<std::vector<records::Record>> rows;
    try {
        rows = levels ? sweepRows(settings, *levels, windows.names)
                      : studyRows(settings, windows.names);
    } catch (const std::invalid_argument& e) {
        throw UsageError{QString::fromStdString(e.what())};
    }
    if (!rows)
        return kInterrupted;
    if (!json) {
        writeOut(recordwriter::csv(*rows));
        return kSuccess;
    }
    records::Record settingsFields = settingsRecord(run);
    settingsFields.push_back({"windows", windows.names.join(',').toStdString()});
    settingsFields.push_back({"draws", double(settings.draws)});
    settingsFields.push_back({"seed", double(settings.seed)});
    if (levels)
        settingsFields.push_back({"noise_levels", parser.value(levelsOption).toStdString()});
    writeOut(recordwriter::json(settingsFields, *rows));
    return kSuccess;
}

} // namespace commandline
