// fftbench export: a chart's data and picture, for the window's first cycle.
#include "app/benchrun.h"
#include "app/commandline.h"
#include "app/commands.h"
#include "app/options.h"
#include "app/output.h"
#include "app/recordingoptions.h"
#include "app/recordwriter.h"
#include "app/sourceoptions.h"
#include "benchcore/spectypes.h"
#include "frmfft/dataexport.h"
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

// One output with its content already complete, so that saveTargets has nothing left to compute
// when it starts to write.
struct ExportTarget
{
    // A file name, or "-" for standard output.
    QString path;
    QByteArray bytes;
};

// Both ends are included: 50 and 10000 pass, 49 and 10001 do not. Zero and negative sides fall to
// the same test.
bool chartSide(int side)
{
    return side >= kMinChartSide && side <= kMaxChartSide;
}

// "800x600" gives 800 wide and 600 high. All faults of form and range end in the one error below.
QSize chartSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false;
    bool okH = false;
    // Unless there are exactly two parts, neither toInt runs and both flags stay false, so
    // "800x600x2" is refused by the same test as a bad number. It also keeps parts[1] from being
    // read when it does not exist.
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
    // The files are gathered first because saveAll must see them in one call to write all or none
    // of them. Targets for standard output are left out and wait for the second loop.
    std::vector<chartfiles::PendingFile> files;
    for (const ExportTarget& t : targets) {
        if (t.path != QLatin1String("-"))
            files.push_back({t.path, t.bytes});
    }
    // A failure returns before the second loop, so a program reading standard output gets no data
    // from a run whose files were not written.
    if (const auto failure = chartfiles::saveAll(files)) {
        writeError(
            QStringLiteral("cannot write \u201c%1\u201d: %2").arg(failure->path, failure->reason));
        return kRunFailure;
    }
    // Several targets may name "-"; their bytes then follow one another in the order of the list.
    for (const ExportTarget& t : targets) {
        if (t.path == QLatin1String("-"))
            writeOut(t.bytes);
    }
    return kSuccess;
}

// --size values: WIDTHxHEIGHT sizes the chart, a plain number is the
// transform's N; the last of each kind counts.
struct Sizes
{
    // Left empty, the chart keeps the size it has in the window.
    std::optional<QSize> chart;
    // Left empty, readSource decides for a source, and a recording is read at 2048 points.
    std::optional<int> transform;
};

// Splits one repeatable option into its two meanings. "--size 800x600 --size 4096" sets both the
// chart and N, while "--size 1024 --size 4096" leaves N at 4096.
Sizes sizes(const QStringList& values)
{
    Sizes result;
    for (const QString& text : values) {
        // The letter alone decides the kind, so "800x" is reported as a bad chart size and not as
        // a bad N. The test is for a lowercase x: "800X600" is handed to transformSize.
        if (text.contains(QLatin1Char('x')))
            result.chart = chartSize(text);
        else
            result.transform = transformSize(QStringLiteral("size"), text);
    }
    return result;
}

// The chart's data as the context menu exports it, for a transform made
// outside the window: the same items, so the same text.
std::string sourceCsv(const SourceTransform& t, const RunSettings& settings, bool input,
                      double samplingInterval)
{
    // The list opens with a MoveTo, the starting point of the curve; the values themselves follow
    // as LineTo items.
    std::vector<ChartItem> items{{0, 0, clBlue, ChartItem::MoveTo}};
    if (input) {
        // Samples are numbered from 1 on the x axis: 2048 samples run from 1 to 2048, after the
        // starting point at 0.
        for (std::size_t i = 0; i < t.samples.size(); ++i)
            items.push_back({double(i + 1), t.samples[i], clBlue, ChartItem::LineTo});
        return dataexport::signalCsv(items);
    }
    // The spectrum type chosen in the settings is an index into SpecTypes, which supplies both the
    // function that reads a line and the quantity handed to the CSV.
    const TSpecType& type = SpecTypes[std::size_t(settings.specType)];
    items[0] = {t.fft.LineFrequency(1, samplingInterval), 0, clRed, ChartItem::MoveTo};
    for (int j = 1; j <= t.fft.SpectrumSize() / 2; ++j)
        items.push_back({t.fft.LineFrequency(j, samplingInterval), type.ReadOut(t.fft, j), clRed,
                         ChartItem::LineTo});
    return dataexport::spectrumCsv(items, type.Quantity, t.fft, samplingInterval);
}

} // namespace

// Takes one of three ways: a recording, another signal or size, or the bench as the window shows
// it. The first two give CSV alone; just the last has charts to draw.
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
                                        "Chart size in pixels (WxH, default as in the "
                                        "window), or the transform size N of the signal "
                                        "(a power of two 64..65536, default 2048).",
                                        "WxH|N");
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
                                         "Device pixel ratio of the PNG (default 1).", "F", "1");
    parser.addOptions({chartOption, csvOption, pngOption, svgOption, sizeOption, scaleOption});
    addSynthesisOptions(parser);
    addRecordingOptions(parser);
    if (!parse(parser, args,
               QStringLiteral("Writes a chart's data and picture as the window's "
                              "context menu would, for the window's first cycle "
                              "with the given settings.")))
        return kSuccess;
    const RunSettings settings = readSettings(parser);
    const bool input = choice(parser, chartOption, {"spectrum", "input"}) == "input";
    // The two CSV branches below rely on this check: once they have refused --png and --svg, --csv
    // must have been given and its value can be read.
    if (!parser.isSet(csvOption) && !parser.isSet(pngOption) && !parser.isSet(svgOption))
        throw UsageError{QStringLiteral("nothing to export: give --csv, --png or --svg")};
    const Sizes given = sizes(parser.values(sizeOption));
    const std::optional<QSize> size = given.chart;
    const double scale = imageScale(parser.value(scaleOption));
    const RecordingChoice recordings = readRecordingChoice(parser, sampleRate(parser));
    const SourceChoice source =
        readSource(parser, settings, given.transform, !recordings.files.isEmpty());
    if (!recordings.files.isEmpty()) {
        if (recordings.files.size() > 1 || input || parser.isSet(pngOption) ||
            parser.isSet(svgOption))
            throw UsageError{QStringLiteral("--input: export writes one recording's spectrum: "
                                            "give one --input with --csv")};
        const RecordingSpectrum spectrum =
            recordingSpectrum(recordings.files.constFirst(), recordings, settings.window,
                              given.transform.value_or(2048));
        // Stops before anything is written, so an interrupted run leaves an existing file as it
        // was.
        if (!spectrum.average)
            return kInterrupted;
        const std::string text = recordwriter::csv(spectrumRecords(spectrum));
        return saveTargets({{parser.value(csvOption), QByteArray::fromStdString(text)}});
    }
    if (source.source) {
        if (parser.isSet(pngOption) || parser.isSet(svgOption))
            throw UsageError{QStringLiteral("--png and --svg draw the window's charts, of the "
                                            "bench signal at 2048 points; give --csv alone for "
                                            "another signal or size")};
        SourceTransform transform;
        transformSource(*source.source, settings, transform);
        reportClipping(transform.clipped, source.source->size());
        // sourceCsv wants the time between samples, the inverse of the rate: 48000 Hz gives about
        // 20.8 microseconds.
        const std::string text =
            sourceCsv(transform, settings, input, 1.0 / source.source->sampleRate());
        return saveTargets({{parser.value(csvOption), QByteArray::fromStdString(text)}});
    }

    // run has to outlive the bench and chart references taken from it, so it stays in scope until
    // the targets are filled.
    const BenchRun run(settings);
    BenchLink& bench = run.bench();
    TRChart& chart = input ? bench.inputChart() : bench.spectrumChart();
    // Resized before any picture is made, so the PNG and the SVG have the same size.
    if (size)
        chart.resize(*size);
    // All contents are produced before saveTargets starts, so an error while drawing leaves no
    // file written.
    std::vector<ExportTarget> targets;
    if (parser.isSet(csvOption))
        targets.push_back(
            {parser.value(csvOption), QByteArray::fromStdString(bench.chartData(chart))});
    // The scale applies to the PNG alone: a chart of 800x600 at scale 2 becomes 1600x1200 pixels.
    // The SVG is made from the chart without it.
    if (parser.isSet(pngOption))
        targets.push_back({parser.value(pngOption),
                           chartfiles::pngBytes(chartexport::renderImage(chart, scale))});
    if (parser.isSet(svgOption))
        targets.push_back({parser.value(svgOption), chartfiles::svgBytes(chart)});
    return saveTargets(targets);
}

} // namespace commandline
