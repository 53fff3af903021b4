#include "app/options.h"

#include "app/output.h"
#include "benchcore/floatingpointerror.h"
#include "benchcore/spectypes.h"
#include "benchcore/testsignal.h"
#include "fourier/fastfourier.h"

#include <array>
#include <stdexcept>

namespace commandline {

namespace {

// The spectrum types by their command-line names, in the table's row order.
constexpr std::array<const char*, SpecTypes.size()> kTypeNames{
    "magnitude", "power", "phase", "cosine", "sine", "real", "imag"};

// What a command asks for when an option is not given: the request's defaults.
const BenchRequest kDefaults;

QString sliderRange()
{
    return QStringLiteral("0..%1").arg(testsignal::kMaxRange);
}

// "a, b and c" (conjunction "and") for people to read.
QString spokenList(const QStringList& items, const QString& conjunction)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') +
           conjunction + QLatin1Char(' ') + items.constLast();
}

// The types' names, the default one marked.
QString typeChoices()
{
    QStringList names;
    for (std::size_t t = 0; t < kTypeNames.size(); ++t)
        names << QLatin1String(kTypeNames[t]) +
                     (int(t) == kDefaults.specType ? QStringLiteral(" (default)") : QString());
    return spokenList(names, QStringLiteral("or"));
}

// The types SpecTypes offers a logarithmic axis for.
QString logAxisTypes()
{
    QStringList names;
    for (std::size_t t = 0; t < kTypeNames.size(); ++t) {
        if (SpecTypes[t].LogAxis)
            names << QLatin1String(kTypeNames[t]);
    }
    return spokenList(names, QStringLiteral("and"));
}

QCommandLineOption windowOption(const fourier::WindowSpec& byDefault)
{
    const QString name = QString::fromStdString(fourier::windowSpecText(byDefault));
    return QCommandLineOption(QStringLiteral("window"),
                              QStringLiteral("Weighting window (default %1): a name of the "
                                             "window list, kaiser:BETA, chebyshev:DB, "
                                             "tukey:ALPHA, gaussian:ALPHA, hft70, hft90d or hft95.")
                                  .arg(name),
                              QStringLiteral("NAME"), name);
}
const QCommandLineOption kNoise(
    QStringLiteral("noise"),
    QStringLiteral("Noise level n, %1 (default %2).").arg(sliderRange()).arg(kDefaults.noise), "N",
    QString::number(kDefaults.noise));
const QCommandLineOption kFreq(QStringLiteral("freq"),
                               QStringLiteral("Harmonic m of the variable sine, %1 (default %2).")
                                   .arg(sliderRange())
                                   .arg(kDefaults.harmonic),
                               "M", QString::number(kDefaults.harmonic));
const QCommandLineOption kType(QStringLiteral("type"),
                               QStringLiteral("Spectrum type: %1.").arg(typeChoices()), "TYPE",
                               QLatin1String(kTypeNames[std::size_t(kDefaults.specType)]));
const QCommandLineOption kLogY(QStringLiteral("log-y"),
                               QStringLiteral("Logarithmic Y axis (%1 only).").arg(logAxisTypes()));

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

// The toolkit's help begins "Usage: PROGRAM [options]" with the program as
// it was started (often a full path); the user types "fftbench COMMAND".
QString commandHelp(const QCommandLineParser& parser, const QString& command, const QString& files)
{
    const QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: fftbench %1 [options]").arg(command) +
           (files.isEmpty() ? QString() : QLatin1Char(' ') + files) +
           (lineEnd < 0 ? QStringLiteral("\n") : text.mid(lineEnd));
}

} // namespace

bool parse(QCommandLineParser& parser, const QStringList& args, const QString& description,
           const QString& files)
{
    const QString command = args.value(1);
    parser.setApplicationDescription(description);
    if (!files.isEmpty())
        parser.addPositionalArgument(files, QStringLiteral("Files to read; - reads their names, "
                                                           "one a line, from standard input."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The toolkit's help option would add --help-all, whose Qt options a
    // command never reads: the commands offer their own options only.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    // The parser sees the program's name and the command's options.
    const QStringList options = QStringList{args.value(0)} + args.mid(2);
    if (!parser.parse(options))
        throw UsageError{parser.errorText() +
                         QStringLiteral(" (see fftbench %1 --help)").arg(command)};
    if (files.isEmpty() && !parser.positionalArguments().isEmpty())
        throw UsageError{QStringLiteral("unexpected argument \u201c%1\u201d (see fftbench %2 "
                                        "--help)")
                             .arg(parser.positionalArguments().constFirst(), command)};
    if (parser.isSet(help)) {
        writeOut(commandHelp(parser, command, files).toStdString());
        return false;
    }
    return true;
}

void addSettingsOptions(QCommandLineParser& parser, const SettingsGroups& groups)
{
    if (groups.window)
        parser.addOption(windowOption(*groups.window));
    if (groups.benchSignal)
        parser.addOptions({kNoise, kFreq});
    if (groups.spectrumChart)
        parser.addOptions({kType, kLogY});
}

RunSettings readSettings(const QCommandLineParser& parser, const SettingsGroups& groups)
{
    RunSettings s;
    if (groups.window) {
        s.windowText = parser.value(QStringLiteral("window")).trimmed();
        s.window = windowSpec(QStringLiteral("--window"), s.windowText);
    }
    if (groups.benchSignal) {
        s.noise = wholeNumber(parser, kNoise, 0, testsignal::kMaxRange);
        s.harmonic = wholeNumber(parser, kFreq, 0, testsignal::kMaxRange);
    }
    if (!groups.spectrumChart)
        return s;
    s.specType = specTypeRow(parser.value(kType));
    s.logY = parser.isSet(kLogY);
    if (s.logY && !SpecTypes[std::size_t(s.specType)].LogAxis)
        throw UsageError{
            QStringLiteral("--log-y: the %1 spectrum has no logarithmic axis; only %2 have one")
                .arg(parser.value(kType), logAxisTypes())};
    return s;
}

records::Record settingsRecord(const RunSettings& s, const SettingsGroups& groups)
{
    records::Record record;
    if (groups.window)
        record.push_back(records::windowField(s.windowText.toStdString()));
    if (groups.benchSignal) {
        record.push_back({"noise", double(s.noise)});
        record.push_back({"freq", double(s.harmonic)});
    }
    if (groups.spectrumChart) {
        record.push_back({"type", std::string(kTypeNames[std::size_t(s.specType)])});
        record.push_back({"log_y", s.logY});
    }
    return record;
}

void refuseBenchSignal(const QCommandLineParser& parser, const SettingsGroups& groups,
                       const QString& signal)
{
    if (!groups.benchSignal)
        return;
    for (const QCommandLineOption* option : {&kNoise, &kFreq}) {
        if (parser.isSet(*option))
            throw UsageError{QStringLiteral("--%1 sets the test signal, which %2 replaces")
                                 .arg(option->names().constFirst(), signal)};
    }
}

QString faultText(const std::exception& e)
{
    const QString text = QString::fromLocal8Bit(e.what());
    const QString nameless = QStringLiteral("Component \"\": ");
    return text.startsWith(nameless) ? text.mid(nameless.size()) : text;
}

void computeOnSignal(const QString& signal, bool fromOptions, const std::function<void()>& compute)
{
    QString fault;
    try {
        compute();
        return;
    } catch (const FloatingPointError& e) {
        fault = faultText(e);
    } catch (const EVornFourierError& e) {
        fault = faultText(e);
    }
    const QString message =
        QStringLiteral("%1: its numbers are too large to compute with: %2").arg(signal, fault);
    if (fromOptions)
        throw UsageError{message};
    throw std::runtime_error(message.toStdString());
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

fourier::WindowSpec windowSpec(const QString& option, const QString& text)
{
    try {
        return fourier::parseWindowSpec(text.toStdString());
    } catch (const std::invalid_argument& e) {
        throw UsageError{option + QStringLiteral(": ") + QString::fromStdString(e.what())};
    }
}

QCommandLineOption windowsOption()
{
    return QCommandLineOption(QStringLiteral("windows"),
                              "Comma-separated window names (default: the window list's eight).",
                              "LIST");
}

WindowList windowList(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    WindowList list;
    if (parser.isSet(option)) {
        for (const QString& name : parser.value(option).split(QLatin1Char(',')))
            list.names << name.trimmed();
    } else {
        for (const fourier::WindowSpec& spec : fourier::benchWindowSpecs())
            list.names << QString::fromStdString(fourier::windowSpecText(spec));
    }
    const QString optionName = QStringLiteral("--") + option.names().constFirst();
    for (const QString& name : list.names)
        list.parsed.push_back(windowSpec(optionName, name));
    return list;
}

EstimatorKind estimatorValue(const QString& text)
{
    if (const auto kind = estimatorkind::parse(text.toStdString()))
        return *kind;
    throw UsageError{QStringLiteral("--estimator: unknown estimator \u201c%1\u201d; the accepted "
                                    "names are %2")
                         .arg(text, QString::fromStdString(estimatorkind::acceptedNames()))};
}

std::vector<EstimatorKind> estimatorList(const QString& text)
{
    try {
        return estimatorkind::parseList(text.toStdString());
    } catch (const std::invalid_argument& e) {
        throw UsageError{QStringLiteral("--estimators: ") + QString::fromStdString(e.what())};
    }
}

} // namespace commandline
