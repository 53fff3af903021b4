#include "app/commandline.h"

#include "analysis/accuracystudy.h"
#include "analysis/accuracysweep.h"
#include "analysis/benchsettings.h"
#include "analysis/measurement.h"
#include "analysis/panelformat.h"
#include "analysis/records.h"
#include "analysis/spectypes.h"
#include "app/benchrun.h"
#include "app/progressline.h"
#include "app/recordwriter.h"
#include "rchart/chartfiles.h"

#include "fourier/windowfigures.h"
#include "fourier/windowspec.h"
#include "rchart/chartexport.h"
#include "rchart/rchart.h"

#include <QApplication>
#include <QCommandLineParser>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace commandline {

namespace {

// A usage error: the message names the bad value and what is accepted.
struct UsageError
{
    QString message;
};

// The spectrum types by their command-line names, in the table's row order.
constexpr std::array<const char*, SpecTypes.size()> kTypeNames{
    "magnitude", "power", "phase", "cosine", "sine", "real", "imag"};

void writeOut(const std::string& data)
{
    std::fwrite(data.data(), 1, data.size(), stdout);
    std::fflush(stdout);
}

void writeOut(const QByteArray& data)
{
    std::fwrite(data.constData(), 1, std::size_t(data.size()), stdout);
    std::fflush(stdout);
}

void writeError(const QString& message)
{
    std::fprintf(stderr, "fftbench: %s\n", message.toLocal8Bit().constData());
}

// Options ------------------------------------------------------------------

const QCommandLineOption kWindow(QStringLiteral("window"),
                                 "Weighting window (default None): a name of the "
                                 "window list, kaiser:BETA, chebyshev:DB, tukey:ALPHA, "
                                 "gaussian:ALPHA, hft70, hft90d or hft95.",
                                 "NAME", "None");
const QCommandLineOption kNoise(QStringLiteral("noise"), "Noise level n, 0..100 (default 0).", "N",
                                "0");
const QCommandLineOption kFreq(QStringLiteral("freq"),
                               "Harmonic m of the variable sine, 0..100 (default 0).", "M", "0");
const QCommandLineOption kType(QStringLiteral("type"),
                               "Spectrum type: magnitude (default), power, phase, cosine, sine, "
                               "real or imag.",
                               "TYPE", "magnitude");
const QCommandLineOption kLogY(QStringLiteral("log-y"),
                               "Logarithmic Y axis (magnitude and power only).");

void addSettingsOptions(QCommandLineParser& parser)
{
    parser.addOptions({kWindow, kNoise, kFreq, kType, kLogY});
}

int wholeNumber(const QCommandLineParser& parser, const QCommandLineOption& option, int low,
                int high)
{
    const QString name = option.names().constFirst();
    const QString text = parser.value(option);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        throw UsageError{QStringLiteral("--%1: \u201c%2\u201d is not a whole number in %3..%4")
                             .arg(name, text)
                             .arg(low)
                             .arg(high)};
    return value;
}

fourier::WindowSpec windowSpec(const QString& option, const QString& text)
{
    try {
        return fourier::parseWindowSpec(text.toStdString());
    } catch (const std::invalid_argument& e) {
        throw UsageError{option + QStringLiteral(": ") + QString::fromStdString(e.what())};
    }
}

int specTypeRow(const QString& text)
{
    for (std::size_t t = 0; t < kTypeNames.size(); ++t) {
        if (text == QLatin1String(kTypeNames[t]))
            return int(t);
    }
    QStringList names;
    for (const char* name : kTypeNames)
        names << QLatin1String(name);
    throw UsageError{QStringLiteral("--type: \u201c%1\u201d is not one of %2")
                         .arg(text, names.join(QStringLiteral(", ")))};
}

RunSettings readSettings(const QCommandLineParser& parser)
{
    RunSettings s;
    s.windowText = parser.value(kWindow).trimmed();
    s.window = windowSpec(QStringLiteral("--window"), s.windowText);
    s.noise = wholeNumber(parser, kNoise, 0, testsignal::kMaxRange);
    s.harmonic = wholeNumber(parser, kFreq, 0, testsignal::kMaxRange);
    s.specType = specTypeRow(parser.value(kType));
    s.logY = parser.isSet(kLogY);
    if (s.logY && !SpecTypes[std::size_t(s.specType)].LogAxis)
        throw UsageError{QStringLiteral("--log-y: the %1 spectrum has no logarithmic axis; only "
                                        "magnitude and power have one")
                             .arg(parser.value(kType))};
    return s;
}

records::Record settingsRecord(const RunSettings& s)
{
    return {
        records::windowField(s.windowText.toStdString()),
        {"noise", double(s.noise)},
        {"freq", double(s.harmonic)},
        {"type", std::string(kTypeNames[std::size_t(s.specType)])},
        {"log_y", s.logY},
    };
}

QString choice(const QCommandLineParser& parser, const QCommandLineOption& option,
               const QStringList& accepted)
{
    const QString value = parser.value(option);
    if (!accepted.contains(value))
        throw UsageError{
            QStringLiteral("--%1: \u201c%2\u201d is not one of %3")
                .arg(option.names().constFirst(), value, accepted.join(QStringLiteral(", ")))};
    return value;
}

// Parses args (the command first) for a command with the given options;
// answers false when help was asked for and has been printed.
bool parse(QCommandLineParser& parser, const QStringList& args, const QString& description)
{
    parser.setApplicationDescription(description);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    // The parser sees the program's name and the command's options.
    const QStringList options = QStringList{args.value(0)} + args.mid(2);
    if (!parser.parse(options))
        throw UsageError{parser.errorText() +
                         QStringLiteral(" (see fftbench %1 --help)").arg(args.value(1))};
    if (!parser.positionalArguments().isEmpty())
        throw UsageError{QStringLiteral("unexpected argument \u201c%1\u201d (see fftbench %2 "
                                        "--help)")
                             .arg(parser.positionalArguments().constFirst(), args.value(1))};
    if (parser.isSet(help)) {
        writeOut(parser.helpText().toStdString());
        return false;
    }
    return true;
}

// Commands -----------------------------------------------------------------

struct ExportTarget
{
    QString path;
    QByteArray bytes;
};

QSize chartSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false;
    bool okH = false;
    const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
    const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
    if (!okW || !okH || w < 50 || h < 50 || w > 10000 || h > 10000)
        throw UsageError{QStringLiteral("--size: \u201c%1\u201d is not WIDTHxHEIGHT in pixels, "
                                        "each 50..10000")
                             .arg(text)};
    return {w, h};
}

double imageScale(const QString& text)
{
    bool ok = false;
    const double scale = text.toDouble(&ok);
    if (!ok || !std::isfinite(scale) || scale < 0.25 || scale > 8)
        throw UsageError{
            QStringLiteral("--scale: \u201c%1\u201d is not a number in 0.25..8").arg(text)};
    return scale;
}

int saveTargets(const std::vector<ExportTarget>& targets)
{
    std::vector<chartfiles::PendingFile> files;
    for (const ExportTarget& t : targets) {
        if (t.path != QLatin1String("-"))
            files.push_back({t.path, t.bytes});
    }
    if (const auto failure = chartfiles::saveAll(files)) {
        writeError(
            QStringLiteral("cannot write \u201c%1\u201d: %2").arg(failure->path, failure->reason));
        return kRunFailure;
    }
    for (const ExportTarget& t : targets) {
        if (t.path == QLatin1String("-"))
            writeOut(t.bytes);
    }
    return kSuccess;
}

int exportCommand(const QStringList& args)
{
    QCommandLineParser parser;
    addSettingsOptions(parser);
    const QCommandLineOption chartOption(
        QStringLiteral("chart"), "Chart: spectrum (default) or input.", "CHART", "spectrum");
    const QCommandLineOption csvOption(QStringLiteral("csv"),
                                       "Write the chart's data as CSV (- for standard "
                                       "output).",
                                       "FILE");
    const QCommandLineOption pngOption(QStringLiteral("png"), "Write the chart's picture as PNG.",
                                       "FILE");
    const QCommandLineOption svgOption(QStringLiteral("svg"), "Write the chart's picture as SVG.",
                                       "FILE");
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        "Chart size in pixels (default as in the "
                                        "window).",
                                        "WxH");
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
                                         "Device pixel ratio of the PNG (default 1).", "F", "1");
    parser.addOptions({chartOption, csvOption, pngOption, svgOption, sizeOption, scaleOption});
    if (!parse(parser, args,
               QStringLiteral("Writes a chart's data and picture as the window's "
                              "context menu would, for the window's first cycle "
                              "with the given settings.")))
        return kSuccess;
    const RunSettings settings = readSettings(parser);
    const bool input = choice(parser, chartOption, {"spectrum", "input"}) == "input";
    if (!parser.isSet(csvOption) && !parser.isSet(pngOption) && !parser.isSet(svgOption))
        throw UsageError{QStringLiteral("nothing to export: give --csv, --png or --svg")};
    const std::optional<QSize> size = parser.isSet(sizeOption)
                                          ? std::optional(chartSize(parser.value(sizeOption)))
                                          : std::nullopt;
    const double scale = imageScale(parser.value(scaleOption));

    const BenchRun run(settings);
    BenchLink& bench = run.bench();
    TRChart& chart = input ? bench.inputChart() : bench.spectrumChart();
    if (size)
        chart.resize(*size);
    std::vector<ExportTarget> targets;
    if (parser.isSet(csvOption))
        targets.push_back(
            {parser.value(csvOption), QByteArray::fromStdString(bench.chartData(chart))});
    if (parser.isSet(pngOption))
        targets.push_back({parser.value(pngOption),
                           chartfiles::pngBytes(chartexport::renderImage(chart, scale))});
    if (parser.isSet(svgOption))
        targets.push_back({parser.value(svgOption), chartfiles::svgBytes(chart)});
    return saveTargets(targets);
}

std::string panelText(const Measurement& measurement, const RunSettings& settings, int N)
{
    QList<QStringList> rows = panelformat::figureRows(measurement);
    if (settings.window.family != fourier::WindowFamily::None)
        rows[0][1] = settings.windowText;
    const auto aligned = [](const QList<QStringList>& block) {
        std::vector<std::vector<std::string>> lines;
        for (const QStringList& row : block) {
            std::vector<std::string>& line = lines.emplace_back();
            for (const QString& cell : row)
                line.push_back(cell.toStdString());
        }
        return recordwriter::columns(lines);
    };
    return aligned(rows) + "\n" + aligned(panelformat::tableRows(measurement, N));
}

int measureCommand(const QStringList& args)
{
    QCommandLineParser parser;
    addSettingsOptions(parser);
    const QCommandLineOption formatOption(QStringLiteral("format"),
                                          "Output: table (default) or json.", "FORMAT", "table");
    parser.addOption(formatOption);
    if (!parse(parser, args,
               QStringLiteral("Prints the measurement panel's content: the "
                              "window's figures and each component's truth, "
                              "estimate and error.")))
        return kSuccess;
    const RunSettings settings = readSettings(parser);
    const bool json = choice(parser, formatOption, {"table", "json"}) == "json";

    const BenchRun run(settings);
    const TFastFourier& fft = run.bench().engine();
    Measurement measurement;
    measurement.update(fft, settings.harmonic, run.bench().settings().windowItem);
    const int N = fft.SpectrumSize();
    if (!json) {
        writeOut(panelText(measurement, settings, N));
        return kSuccess;
    }
    const records::Record figureFields = records::figureFields(measurement.figures());
    std::vector<records::Record> rows;
    for (const ComponentRow& row : measurement.rows())
        rows.push_back(records::joined({{records::windowField(settings.windowText.toStdString())},
                                        figureFields,
                                        records::componentFields(row, N)}));
    writeOut(recordwriter::json(settingsRecord(settings), rows));
    return kSuccess;
}

// The windows a LIST option names, as given and as parsed; by default the
// window list's eight.
std::pair<QStringList, std::vector<fourier::WindowSpec>>
windowList(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    QStringList names;
    if (parser.isSet(option)) {
        for (const QString& name : parser.value(option).split(QLatin1Char(',')))
            names << name.trimmed();
    } else {
        for (const fourier::WindowSpec& spec : fourier::benchWindowSpecs())
            names << QString::fromStdString(fourier::windowSpecText(spec));
    }
    std::vector<fourier::WindowSpec> specs;
    for (const QString& name : names)
        specs.push_back(windowSpec(QStringLiteral("--windows"), name));
    return {names, specs};
}

int figuresCommand(const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption windowsOption(
        QStringLiteral("windows"),
        "Comma-separated window names (default: the window list's eight).", "LIST");
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        "Number of weights N, a power of two 4..65536 "
                                        "(default 2048).",
                                        "N", "2048");
    const QCommandLineOption formatOption(
        QStringLiteral("format"), "Output: table (default), csv or json.", "FORMAT", "table");
    parser.addOptions({windowsOption, sizeOption, formatOption});
    if (!parse(parser, args, QStringLiteral("Prints the figures of merit of weighting windows.")))
        return kSuccess;
    const QString format = choice(parser, formatOption, {"table", "csv", "json"});
    const int N = wholeNumber(parser, sizeOption, 4, 65536);
    if ((N & (N - 1)) != 0)
        throw UsageError{QStringLiteral("--size: %1 is not a power of two in 4..65536").arg(N)};
    const auto [names, specs] = windowList(parser, windowsOption);
    std::vector<records::Record> rows;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const auto weights = fourier::windowSpecWeights(specs[i], std::size_t(N));
        rows.push_back(records::joined({{records::windowField(names[int(i)].toStdString())},
                                        records::figureFields(fourier::windowFigures(weights))}));
    }
    if (format == QLatin1String("csv"))
        writeOut(recordwriter::csv(rows));
    else if (format == QLatin1String("json"))
        writeOut(recordwriter::json(
            {{"windows", names.join(',').toStdString()}, {"size", double(N)}}, rows));
    else
        writeOut(recordwriter::table(rows));
    return kSuccess;
}

// Set by Ctrl+C while a study runs; the study is cancelled and nothing is
// printed.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void noteInterrupt(int)
{
    g_interrupted = 1;
}

constexpr int kInterrupted = 130;

// Runs job (a started study or sweep) to its end, showing its progress, and
// cancels it at Ctrl+C. Answers false when interrupted.
// While it lives, Ctrl+C is noted instead of ending the program.
class InterruptNoted
{
public:
    InterruptNoted() : m_previous(std::signal(SIGINT, noteInterrupt)) { g_interrupted = 0; }
    ~InterruptNoted() { std::signal(SIGINT, m_previous); }
    InterruptNoted(const InterruptNoted&) = delete;
    InterruptNoted& operator=(const InterruptNoted&) = delete;

private:
    void (*m_previous)(int);
};

template <typename Job, typename Progress> bool await(Job& job, Progress progress)
{
    ProgressLine line;
    bool done = false;
    while (!done && !g_interrupted) {
        const auto [finished, total, ended] = progress();
        line.show(finished, total);
        done = ended;
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    line.clear();
    if (g_interrupted)
        job.cancel();
    job.wait();
    return !g_interrupted;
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

NoiseLevels noiseLevels(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    std::array<int, 3> values{};
    bool ok = parts.size() == 3;
    for (int i = 0; ok && i < 3; ++i)
        values[std::size_t(i)] = parts[i].toInt(&ok);
    const NoiseLevels levels{values[0], values[1], values[2]};
    try {
        if (ok)
            AccuracySweep::noiseLevels(levels.from, levels.to, levels.step);
    } catch (const std::invalid_argument&) {
        ok = false;
    }
    if (!ok)
        throw UsageError{QStringLiteral("--noise-levels: \u201c%1\u201d is not FROM:TO:STEP with "
                                        "0 <= FROM <= TO <= 100 and STEP >= 1")
                             .arg(text)};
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

int accuracyCommand(const QStringList& args)
{
    QCommandLineParser parser;
    addSettingsOptions(parser);
    const QCommandLineOption windowsOption(
        QStringLiteral("windows"),
        "Comma-separated window names (default: the window list's eight).", "LIST");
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
    parser.addOptions({windowsOption, drawsOption, seedOption, levelsOption, formatOption});
    if (!parse(parser, args,
               QStringLiteral("Runs a Monte Carlo accuracy study of the panel's estimates for "
                              "each window and prints bias, RMSE and the Cramer-Rao bound.")))
        return kSuccess;
    const RunSettings run = readSettings(parser);
    const bool json = choice(parser, formatOption, {"csv", "json"}) == "json";
    const auto [names, specs] = windowList(parser, windowsOption);
    StudySettings settings;
    settings.noise = run.noise;
    settings.harmonic = run.harmonic;
    settings.windows = specs;
    settings.draws = wholeNumber(parser, drawsOption, study::kMinDraws, study::kMaxDraws);
    settings.seed = seedValue(parser.value(seedOption));
    const std::optional<NoiseLevels> levels =
        parser.isSet(levelsOption) ? std::optional(noiseLevels(parser.value(levelsOption)))
                                   : std::nullopt;

    // Noted from here on, so that a Ctrl+C while the study is planned stops
    // it as well.
    const InterruptNoted interrupts;
    std::vector<records::Record> rows;
    try {
        if (levels) {
            AccuracySweep sweep(settings, levels->from, levels->to, levels->step);
            sweep.start([](const StudyResult&) {});
            const long long perLevel = settings.draws;
            const bool complete = await(sweep, [&] {
                const SweepProgress p = sweep.progress();
                return std::tuple(p.levelsDone * perLevel + p.level.done, p.levels * perLevel,
                                  p.levelsDone == p.levels);
            });
            if (!complete)
                return kInterrupted;
            for (const StudyResult& result : sweep.results())
                appendStudyRows(rows, result, settings.seed, names);
        } else {
            AccuracyStudy study(settings);
            study.start();
            const bool complete = await(study, [&] {
                const StudyProgress p = study.progress();
                return std::tuple((long long)p.done, (long long)p.total, study.finished());
            });
            if (!complete)
                return kInterrupted;
            appendStudyRows(rows, study.wait(), settings.seed, names);
        }
    } catch (const std::invalid_argument& e) {
        throw UsageError{QString::fromStdString(e.what())};
    }
    if (!json) {
        writeOut(recordwriter::csv(rows));
        return kSuccess;
    }
    records::Record settingsFields = settingsRecord(run);
    settingsFields.push_back({"windows", names.join(',').toStdString()});
    settingsFields.push_back({"draws", double(settings.draws)});
    settingsFields.push_back({"seed", double(settings.seed)});
    if (levels)
        settingsFields.push_back({"noise_levels", parser.value(levelsOption).toStdString()});
    writeOut(recordwriter::json(settingsFields, rows));
    return kSuccess;
}

const char* const kProgramHelp =
    "Usage: fftbench [COMMAND [OPTIONS]]\n"
    "\n"
    "Without a command the window opens. With one, the result is printed or\n"
    "saved without a window, and the program exits.\n"
    "\n"
    "Commands:\n"
    "  export    write a chart's data (CSV) and picture (PNG, SVG)\n"
    "  measure   print the measurement panel's content\n"
    "  figures   print the figures of merit of weighting windows\n"
    "  accuracy  run a Monte Carlo accuracy study of the estimates\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help; COMMAND --help shows a command's options\n"
    "  -v, --version  show the program's version\n";

int dispatch(const QStringList& args)
{
    const QString command = args.value(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        writeOut(std::string(kProgramHelp));
        return kSuccess;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        writeOut(QStringLiteral("fftbench %1\n")
                     .arg(QCoreApplication::applicationVersion())
                     .toStdString());
        return kSuccess;
    }
    if (command == QLatin1String("export"))
        return exportCommand(args);
    if (command == QLatin1String("measure"))
        return measureCommand(args);
    if (command == QLatin1String("figures"))
        return figuresCommand(args);
    if (command == QLatin1String("accuracy"))
        return accuracyCommand(args);
    throw UsageError{QStringLiteral("unknown command \u201c%1\u201d; commands are export, "
                                    "measure, figures and accuracy (see fftbench --help)")
                         .arg(command)};
}

} // namespace

namespace {

// Standard error carries the command's own messages and the toolkit's
// warnings (a platform that cannot start says why), but not its note on the
// runtime folder it makes up when none is set, which every run as root or
// in a container would print.
void dropRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg ||
        text.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

} // namespace

int run(int argc, char** argv)
{
    qInstallMessageHandler(dropRuntimeFolderNote);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The toolkit sees the program's name only: the options are ours.
    int toolkitArgc = 1;
    char* programOnly[] = {argv[0], nullptr};
    const QApplication app(toolkitArgc, programOnly);
    QCoreApplication::setApplicationVersion(QStringLiteral(FFTBENCH_VERSION));
    try {
        return dispatch(args);
    } catch (const UsageError& e) {
        writeError(e.message);
        return kUsageError;
    } catch (const std::exception& e) {
        writeError(QString::fromLocal8Bit(e.what()));
        return kRunFailure;
    }
}

} // namespace commandline
