/*
 * Declares options that commands share, parses a command's argument list and turns option texts
 * into checked values. A command adds its options to the parser, calls parse, stops if that
 * answers false, and only then reads values through readSettings, wholeNumber, choice and the list
 * readers. Text that a reader does not accept ends in a UsageError naming the option, which run
 * turns into a message and exit status. The slider range and type names in the help come from the
 * same constants the checks use, so the two agree.
 */
#include "app/options.h"

#include "app/output.h"
#include "benchcore/spectypes.h"
#include "benchcore/testsignal.h"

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

const QCommandLineOption kWindow(QStringLiteral("window"),
                                 "Weighting window (default None): a name of the "
                                 "window list, kaiser:BETA, chebyshev:DB, tukey:ALPHA, "
                                 "gaussian:ALPHA, hft70, hft90d or hft95.",
                                 "NAME", "None");
// kDefaults has to stay above the options: objects in one file are initialised from top to bottom,
// and these help and default texts are built from it at that time.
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

// The row answered indexes both kTypeNames and SpecTypes. The match is exact: "phase" gives 2,
// "Phase" is refused.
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
    // Only the first line is replaced, and files is added again because it was cut off with that
    // line. For merge it becomes "Usage: fftbench merge [options] FILE...", and the rest follows
    // from the line break on.
    const QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: fftbench %1 [options]").arg(command) +
           (files.isEmpty() ? QString() : QLatin1Char(' ') + files) +
           (lineEnd < 0 ? QStringLiteral("\n") : text.mid(lineEnd));
}

} // namespace

// The caller's own options must be in the parser already, since the arguments are parsed here.
// False means the help was printed and the command should end with kSuccess.
bool parse(QCommandLineParser& parser, const QStringList& args, const QString& description,
           const QString& files)
{
    const QString command = args.value(1);
    parser.setApplicationDescription(description);
    if (!files.isEmpty())
        parser.addPositionalArgument(files, QStringLiteral("Files to read; - reads their names, "
                                                           "one a line, from standard input."));
    // Reads -format as --format rather than as a run of short options -f, -o, -r and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    // The parser sees the program's name and the command's options.
    const QStringList options = QStringList{args.value(0)} + args.mid(2);
    // parse is used rather than process, which would print its own message and exit the program.
    // The command's word is left out of the list because it would count as a positional argument:
    // for merge, a file named "merge" to read.
    if (!parser.parse(options))
        throw UsageError{parser.errorText() +
                         QStringLiteral(" (see fftbench %1 --help)").arg(command)};
    // Comes before the help check, so a stray argument is refused even when --help is also given.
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

void addSettingsOptions(QCommandLineParser& parser)
{
    parser.addOptions({kWindow, kNoise, kFreq, kType, kLogY});
}

RunSettings readSettings(const QCommandLineParser& parser)
{
    RunSettings s;
    // The text is kept beside the parsed window because settingsRecord writes the window as the
    // user named it.
    s.windowText = parser.value(kWindow).trimmed();
    s.window = windowSpec(QStringLiteral("--window"), s.windowText);
    s.noise = wholeNumber(parser, kNoise, 0, testsignal::kMaxRange);
    s.harmonic = wholeNumber(parser, kFreq, 0, testsignal::kMaxRange);
    s.specType = specTypeRow(parser.value(kType));
    s.logY = parser.isSet(kLogY);
    // This can only be judged once the type is known, whichever order the options were typed in.
    if (s.logY && !SpecTypes[std::size_t(s.specType)].LogAxis)
        throw UsageError{
            QStringLiteral("--log-y: the %1 spectrum has no logarithmic axis; only %2 have one")
                .arg(parser.value(kType), logAxisTypes())};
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

// Both limits are accepted. toInt reports failure for empty text, "3.5" and numbers too large for
// int, so value is compared with the limits only when ok is true; for --noise, "-1" converts but
// falls below low, which is 0.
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

// The option comes with its dashes, unlike the bare name wholeNumber takes from its option. Only
// invalid_argument becomes a usage error; other standard exceptions pass on and end as a failed
// run.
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
        // Empty items are kept by split and go to windowSpec like the rest, so "hft70, ,tukey:0.5"
        // makes three names, the second empty.
        for (const QString& name : parser.value(option).split(QLatin1Char(',')))
            list.names << name.trimmed();
    } else {
        for (const fourier::WindowSpec& spec : fourier::benchWindowSpecs())
            list.names << QString::fromStdString(fourier::windowSpecText(spec));
    }
    const QString optionName = QStringLiteral("--") + option.names().constFirst();
    // parsed matches names index for index. The default specs are turned into text and parsed
    // again, so both ways of filling the list end in this one loop.
    for (const QString& name : list.names)
        list.parsed.push_back(windowSpec(optionName, name));
    return list;
}

EstimatorKind estimatorValue(const QString& text)
{
    // parse answers an empty value for an unknown name, whereas estimatorList gets an exception to
    // translate.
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
