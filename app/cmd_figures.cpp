// fftbench figures: the figures of merit of any windows.
#include "app/commandline.h"
#include "app/commands.h"
#include "app/options.h"
#include "app/output.h"
#include "app/recordwriter.h"
#include "benchcore/testsignal.h"
#include "fourier/windowfigures.h"
#include "fourier/windowspec.h"
#include "studies/records.h"

#include <vector>

namespace commandline {

namespace {

// Limits of --size: powers of two, the command's own range.
constexpr int kMinWeights = 4;
constexpr int kMaxWeights = 65536;
static_assert(std::size_t(kMaxWeights) <= fourier::kMaxWindowSpecWeights,
              "every accepted size has its weights and figures");

// n - 1 flips the lowest set bit and all below it, so the AND is zero when there was just one: 8 &
// 7 is 0, but 12 & 11 is 8. Zero would pass too, so the range has to be checked first.
bool powerOfTwo(int n)
{
    return (n & (n - 1)) == 0;
}

} // namespace

// Needs no signal: the figures follow from the weights alone, and every window in the list is
// computed at the same N.
int figuresCommand(const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption windowsList = windowsOption();
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("Number of weights N, a power of two %1..%2 (default %3).")
            .arg(kMinWeights)
            .arg(kMaxWeights)
            .arg(testsignal::kSamples),
        "N", QString::number(testsignal::kSamples));
    const QCommandLineOption formatOption(
        QStringLiteral("format"), "Output: table (default), csv or json.", "FORMAT", "table");
    parser.addOptions({windowsList, sizeOption, formatOption});
    if (!parse(parser, args, QStringLiteral("Prints the figures of merit of weighting windows.")))
        return kSuccess;
    const QString format = choice(parser, formatOption, {"table", "csv", "json"});
    // The range is checked here and the power of two below, so 100 passes this line and is refused
    // by the next.
    const int N = wholeNumber(parser, sizeOption, kMinWeights, kMaxWeights);
    if (!powerOfTwo(N))
        throw UsageError{QStringLiteral("--size: %1 is not a power of two in %2..%3")
                             .arg(N)
                             .arg(kMinWeights)
                             .arg(kMaxWeights)};
    const WindowList windows = windowList(parser, windowsList);
    std::vector<records::Record> rows;
    // parsed and names run in parallel: the window is computed from the first and labelled with
    // the second, so both must keep the same order.
    for (std::size_t i = 0; i < windows.parsed.size(); ++i) {
        const auto weights = fourier::windowSpecWeights(windows.parsed[i], std::size_t(N));
        rows.push_back(records::joined({{records::windowField(windows.names[int(i)].toStdString())},
                                        records::figureFields(fourier::windowFigures(weights))}));
    }
    // The JSON also states the windows and N. CSV and table hold the rows alone, so N cannot be
    // read from them.
    if (format == QLatin1String("csv"))
        writeOut(recordwriter::csv(rows));
    else if (format == QLatin1String("json"))
        writeOut(recordwriter::json(
            {{"windows", windows.names.join(',').toStdString()}, {"size", double(N)}}, rows));
    else
        writeOut(recordwriter::table(rows));
    return kSuccess;
}

} // namespace commandline
