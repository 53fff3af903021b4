// fftbench measure: the measurement panel's content, for the window's first
// cycle.
#include "analysis/measurement.h"
#include "analysis/panelformat.h"
#include "app/benchrun.h"
#include "app/commandline.h"
#include "app/commands.h"
#include "app/options.h"
#include "app/output.h"
#include "app/recordwriter.h"

#include <string>
#include <vector>

namespace commandline {

namespace {

// The panel's two blocks as aligned columns: the figures (naming the window
// as the user did), a blank line, the components' table.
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

} // namespace

int measureCommand(const QStringList& args)
{
    QCommandLineParser parser;
    addSettingsOptions(parser);
    const QCommandLineOption formatOption(QStringLiteral("format"),
                                          "Output: table (default) or json.", "FORMAT", "table");
    parser.addOption(formatOption);
    const QCommandLineOption estimatorOption(
        QStringLiteral("estimator"),
        QStringLiteral("The estimator: %1 (default ratio).")
            .arg(QString::fromStdString(estimatorkind::acceptedNames())),
        "NAME", "ratio");
    parser.addOption(estimatorOption);
    if (!parse(parser, args,
               QStringLiteral("Prints the measurement panel's content: the "
                              "window's figures and each component's truth, "
                              "estimate and error.")))
        return kSuccess;
    const RunSettings settings = readSettings(parser);
    const bool json = choice(parser, formatOption, {"table", "json"}) == "json";
    const EstimatorKind estimator = estimatorValue(parser.value(estimatorOption));

    const BenchRun run(settings);
    const TFastFourier& fft = run.bench().engine();
    Measurement measurement;
    measurement.setEstimators({estimator});
    measurement.update(fft, settings.harmonic, run.bench().settings().windowItem);
    const int N = fft.SpectrumSize();
    if (!json) {
        writeOut(panelText(measurement, settings, N));
        return kSuccess;
    }
    const records::Record figureFields = records::figureFields(measurement.figures());
    std::vector<records::Record> rows;
    for (const ComponentRow& row : measurement.rows())
        rows.push_back(records::joined({{records::windowField(settings.windowText.toStdString()),
                                         records::estimatorField(estimator)},
                                        figureFields,
                                        records::componentFields(row, N)}));
    writeOut(recordwriter::json(settingsRecord(settings), rows));
    return kSuccess;
}

} // namespace commandline
