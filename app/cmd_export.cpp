// fftbench export: a chart's data and picture, for the window's first cycle.
#include "app/benchrun.h"
#include "app/commandline.h"
#include "app/commands.h"
#include "app/options.h"
#include "app/output.h"
#include "rchart/chartexport.h"
#include "rchart/chartfiles.h"
#include "rchart/rchart.h"

#include <QSize>

#include <cmath>
#include <optional>
#include <vector>

namespace commandline {

namespace {

// Limits of --size, each side in pixels, and of --scale: the command's own,
// keeping a picture within what a run can render in memory.
constexpr int kMinChartSide = 50;
constexpr int kMaxChartSide = 10000;
constexpr double kMinScale = 0.25;
constexpr double kMaxScale = 8;

struct ExportTarget
{
    // A file name, or "-" for standard output.
    QString path;
    QByteArray bytes;
};

bool chartSide(int side)
{
    return side >= kMinChartSide && side <= kMaxChartSide;
}

QSize chartSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false;
    bool okH = false;
    const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
    const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
    if (!okW || !okH || !chartSide(w) || !chartSide(h))
        throw UsageError{QStringLiteral("--size: \u201c%1\u201d is not WIDTHxHEIGHT in pixels, "
                                        "each %2..%3")
                             .arg(text)
                             .arg(kMinChartSide)
                             .arg(kMaxChartSide)};
    return {w, h};
}

double imageScale(const QString& text)
{
    bool ok = false;
    const double scale = text.toDouble(&ok);
    if (!ok || !std::isfinite(scale) || scale < kMinScale || scale > kMaxScale)
        throw UsageError{QStringLiteral("--scale: \u201c%1\u201d is not a number in %2..%3")
                             .arg(text)
                             .arg(kMinScale)
                             .arg(kMaxScale)};
    return scale;
}

// Writes every file or none, then what goes to standard output.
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

} // namespace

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

} // namespace commandline
