// fftbench measure: the measurement panel's content, for the window's first
// cycle or for the bench signal at another size; for a tone list, each
// tone's truth beside the tone found for it, or (--known-tones) each tone
// estimated where it is known to be, as the window comparison reads it.
#include "app/benchrun.h"
#include "app/commandline.h"
#include "app/commands.h"
#include "app/options.h"
#include "app/output.h"
#include "app/recordingoptions.h"
#include "app/recordwriter.h"
#include "app/sourceoptions.h"
#include "benchcore/windowedtransform.h"
#include "estimation/measurement.h"
#include "estimation/panelformat.h"
#include "estimation/toneslist.h"
#include "sources/spectrumaverage.h"

#include <cmath>
#include <string>
#include <vector>

namespace commandline {

namespace {

// The panel's two blocks as aligned columns: the figures (naming the window
// as the user did), a blank line, the components' table.
std::string panelText(const Measurement& measurement, const RunSettings& settings, int N)
{
    // Copied into a list of its own because the window's name may be replaced before printing.
    QList<QStringList> rows = panelformat::figureRows(measurement);
    // The first row's second cell holds the window's name, so the order of figureRows matters
    // here. Without a window, the panel's own wording stays.
    if (settings.window.family != fourier::WindowFamily::None)
        rows[0][1] = settings.windowText;
    // Each block is aligned by itself, so a long cell among the figures does not widen the
    // components' table.
    const auto aligned = [](const QList<QStringList>& block) {
        std::vector<std::vector<std::string>> lines;
        for (const QStringList& row : block) {
            // The reference stays valid because lines does not grow again until this row is
            // filled.
            std::vector<std::string>& line = lines.emplace_back();
            for (const QString& cell : row)
                line.push_back(cell.toStdString());
        }
        return recordwriter::columns(lines);
    };
    return aligned(rows) + "\n" + aligned(panelformat::tableRows(measurement, N));
}

// The table form takes no notice of estimator, while the JSON names it in every row.
std::string panelOutput(const Measurement& measurement, const RunSettings& settings, int N,
                        EstimatorKind estimator, bool json)
{
    if (!json)
        return panelText(measurement, settings, N);
    // The figures belong to the window and not to a component, so they are read once and repeated
    // in each row. A row can then be used without the others.
    const records::Record figureFields = records::figureFields(measurement.figures());
    std::vector<records::Record> rows;
    for (const ComponentRow& row : measurement.rows())
        rows.push_back(records::joined({{records::windowField(settings.windowText.toStdString()),
                                         records::estimatorField(estimator)},
                                        figureFields,
                                        records::componentFields(row, N)}));
    return recordwriter::json(settingsRecord(settings), rows);
}

// How far a found tone is from the truth: in lines, and in dB of amplitude.
records::Record errorFields(const signalsource::TrueTone& truth,
                            const toneslist::ReportedTone* tone)
{
    // A missing tone keeps both names with empty values, so all rows have the same columns. truth
    // is not read in this case, which lets toneRecords pass a blank one for an extra tone.
    if (tone == nullptr)
        return {{"error_lines", {}}, {"error_db", {}}};
    // Positive when the tone was found above its true line. An amplitude of 0.5 against a true 1
    // gives 20 * log10(0.5), about -6.02 dB.
    return {{"error_lines", tone->line - truth.line},
            {"error_db", records::number(20 * std::log10(tone->amplitude / truth.amplitude))}};
}

// One record per known tone (found or missing), then one per found tone
// that is none of them ("extra").
std::vector<records::Record> toneRecords(const signalsource::SignalSource& source,
                                         const std::vector<toneslist::ReportedTone>& found)
{
    const std::vector<signalsource::TrueTone> truth = source.tones();
    // One entry per true tone: the index of the tone found for it, or nothing.
    const auto matched = toneslist::match(truth, found);
    // Gives the same four names with or without a tone, for the reason errorFields does.
    const auto foundFields = [](const toneslist::ReportedTone* tone) -> records::Record {
        if (tone == nullptr)
            return {{"line", {}}, {"frequency_hz", {}}, {"amplitude", {}}, {"level_dbfs", {}}};
        return {{"line", tone->line},
                {"frequency_hz", tone->frequencyHz},
                {"amplitude", tone->amplitude},
                {"level_dbfs", records::number(tone->levelDbfs)}};
    };
    std::vector<records::Record> rows;
    // Marks the found tones that were claimed by a true one. What is still false after the first
    // loop is written as extra by the second.
    std::vector<bool> reported(found.size(), false);
    for (std::size_t t = 0; t < truth.size(); ++t) {
        // Points into found, which the caller keeps alive and nobody changes here, so the pointer
        // holds for the whole row.
        const toneslist::ReportedTone* tone = matched[t] ? &found[*matched[t]] : nullptr;
        if (matched[t])
            reported[*matched[t]] = true;
        rows.push_back(records::joined({{{"tone", double(t + 1)},
                                         {"status", std::string(tone ? "found" : "missing")},
                                         {"true_line", truth[t].line},
                                         {"true_amplitude", truth[t].amplitude}},
                                        foundFields(tone),
                                        errorFields(truth[t], tone)}));
    }
    // An extra tone has no number and no truth, so those fields and the errors stay empty. The
    // names and their order match the rows above.
    for (std::size_t f = 0; f < found.size(); ++f) {
        if (!reported[f])
            rows.push_back(records::joined({{{"tone", {}},
                                             {"status", std::string("extra")},
                                             {"true_line", {}},
                                             {"true_amplitude", {}}},
                                            foundFields(&found[f]),
                                            errorFields({}, nullptr)}));
    }
    return rows;
}

// Each listed tone estimated on the source's one transform, as the window
// comparison's columns read a tone list (Measurement::measureTones).
std::vector<records::Record> knownToneRecords(const signalsource::SignalSource& source,
                                              const SourceTransform& transform,
                                              const RunSettings& settings, EstimatorKind estimator)
{
    const std::vector<signalsource::TrueTone> truth = source.tones();
    Measurement measurement;
    // The estimator is chosen before measuring, since it is the measurement that uses it.
    measurement.setEstimators({estimator});
    // The window is handed over as a list item, found from the window as applied at this size,
    // together with the weighted samples of the same transform.
    measurement.measureTones(transform.fft, truth,
                             windowedtransform::listItem(windowedtransform::appliedWindow(
                                 settings.window, std::size_t(source.size()))),
                             transform.weighted);
    // The distance between neighbouring lines: 48000 Hz over 2048 points is 23.4375 Hz.
    const double hertzPerLine = source.sampleRate() / source.size();
    std::vector<records::Record> rows;
    // Relies on toneRows keeping the order of the list given to measureTones, with one row per
    // tone.
    for (std::size_t t = 0; t < truth.size(); ++t)
        rows.push_back(records::knownToneFields(measurement.toneRows()[t], t, hertzPerLine));
    return rows;
}

// The settings reach the JSON alone; CSV and table print the rows without them. The format was
// checked when the options were read, so whatever is left is table.
std::string recordsOutput(const records::Record& settings, const std::vector<records::Record>& rows,
                          const QString& format)
{
    if (format == QLatin1String("json"))
        return recordwriter::json(settings, rows);
    if (format == QLatin1String("csv"))
        return recordwriter::csv(rows);
    return recordwriter::table(rows);
}

// The batch: each file's tones, a bad file reported (its message names it)
// and the others still measured.
int measureRecordings(const RecordingChoice& choice, const RunSettings& settings, int N,
                      const QString& format)
{
    // Rows from all files are collected and written once, so the batch makes a single table, CSV
    // or JSON document.
    std::vector<records::Record> rows;
    bool failed = false;
    for (const QString& file : choice.files) {
        try {
            const RecordingSpectrum spectrum = recordingSpectrum(file, choice, settings.window, N);
            // An interruption ends the whole batch and drops the rows collected so far, unlike a
            // bad file, which just loses its own.
            if (!spectrum.average)
                return kInterrupted;
            const auto found = toneslist::found(
                *spectrum.finder, *spectrum.average, spectrum.recording->sampleRate(),
                spectrum.recording->fullScale(), spectrum.recording->formatFloor());
            // Tones are numbered from 1 again in each file, so a row is identified by file and
            // tone together. A file in which nothing is found adds no rows.
            for (std::size_t t = 0; t < found.size(); ++t)
                rows.push_back({{"file", file.toStdString()},
                                {"tone", double(t + 1)},
                                {"frequency_hz", found[t].frequencyHz},
                                {"line", found[t].line},
                                {"amplitude", found[t].amplitude},
                                {"level_dbfs", records::number(found[t].levelDbfs)}});
        } catch (const RecordingError& e) {
            writeError(QString::fromStdString(e.what()));
            failed = true;
        } catch (const std::exception& e) {
            // Other exceptions know nothing of the file, so its name is put in front of their
            // message.
            writeError(
                QString::fromStdString(recording::quoted(file.toStdString()) + ": " + e.what()));
            failed = true;
        }
    }
    // The channel is counted from 0 inside and shown from 1: the first channel prints as 1. The
    // start is printed as it is held.
    const records::Record settingsFields{records::windowField(settings.windowText.toStdString()),
                                         {"size", double(N)},
                                         {"channel", double(choice.segment.channel + 1)},
                                         {"start", double(choice.segment.start)},
                                         {"average", choice.segment.average},
                                         {"overlap_percent", choice.segment.overlapPercent},
                                         {"raw_codes", choice.options.rawCodes}};
    // Written even if some files failed; the exit code then tells that the result is incomplete.
    writeOut(recordsOutput(settingsFields, rows, format));
    return failed ? kRunFailure : kSuccess;
}

} // namespace

// Settles which options go together first, then takes one of four ways: recordings, the bench's
// own first cycle, the bench signal at another size, or a tone list. Each writes its output and
// returns by itself.
int measureCommand(const QStringList& args)
{
    QCommandLineParser parser;
    addSettingsOptions(parser);
    addSynthesisOptions(parser);
    addRecordingOptions(parser);
    const QCommandLineOption sizeOption = transformSizeOption();
    const QCommandLineOption formatOption(QStringLiteral("format"),
                                          "Output: table (default), json, or csv (for --tones "
                                          "and --input).",
                                          "FORMAT", "table");
    const QCommandLineOption estimatorOption(
        QStringLiteral("estimator"),
        QStringLiteral("The estimator: %1 (default ratio).")
            .arg(QString::fromStdString(estimatorkind::acceptedNames())),
        "NAME", "ratio");
    const QCommandLineOption knownOption(
        QStringLiteral("known-tones"),
        "With --tones: estimate each listed tone where it is known to be, under the window and "
        "--estimator, as the window comparison does, instead of finding tones.");
    parser.addOptions({sizeOption, formatOption, estimatorOption, knownOption});
    if (!parse(parser, args,
               QStringLiteral("Prints the measurement panel's content: the "
                              "window's figures and each component's truth, "
                              "estimate and error; with --tones, each tone's "
                              "truth beside the tone found for it; with --input, "
                              "the tones found in each recording.")))
        return kSuccess;
    const RunSettings settings = readSettings(parser);
    const QString format = choice(parser, formatOption, {"table", "json", "csv"});
    const EstimatorKind estimator = estimatorValue(parser.value(estimatorOption));
    // An empty value is passed on as such, so the default depends on the way taken: a recording
    // uses 2048, a source what readSource chooses.
    const std::optional<int> size =
        parser.isSet(sizeOption)
            ? std::optional(transformSize(QStringLiteral("size"), parser.value(sizeOption)))
            : std::nullopt;
    const RecordingChoice recordings = readRecordingChoice(parser, sampleRate(parser));
    const SourceChoice source = readSource(parser, settings, size, !recordings.files.isEmpty());
    // Tells a listed signal, whose true tones are known, from the bench signal, which is shown as
    // the panel.
    const bool tones = !source.tones.isEmpty();
    const bool known = parser.isSet(knownOption);
    if (known && !tones)
        throw UsageError{QStringLiteral("--known-tones estimates the tones of --tones: give "
                                        "--tones")};
    // The panel consists of two blocks of different shape, while CSV here holds a single list of
    // tones.
    if (format == QLatin1String("csv") && !tones && recordings.files.isEmpty())
        throw UsageError{QStringLiteral("--format: csv lists tones; give --tones or --input, or "
                                        "use table or json for the panel")};
    // Tones are found in a (possibly averaged) power spectrum, which keeps no
    // phase for the other estimators to read; taking the option and
    // measuring with ratio anyway would report numbers it did not make.
    if ((tones || !recordings.files.isEmpty()) && !known && estimator != EstimatorKind::ratio)
        throw UsageError{QStringLiteral("--estimator: the tones of --tones and --input are found "
                                        "with ratio only (give --known-tones to estimate the "
                                        "listed tones with another)")};
    const bool json = format == QLatin1String("json");
    // Handled first, so that the code below deals with synthetic signals alone.
    if (!recordings.files.isEmpty())
        return measureRecordings(recordings, settings, size.value_or(2048), format);

    // Without a source the bench runs as in the window, and the transform, the window item and the
    // weighted samples are all taken from that one run. fft refers into run, which therefore stays
    // alive until the output is written.
    if (!source.source) {
        const BenchRun run(settings);
        const TFastFourier& fft = run.bench().engine();
        Measurement measurement;
        measurement.setEstimators({estimator});
        measurement.update(fft, settings.harmonic, run.bench().settings().windowItem,
                           run.bench().lastWeightedSamples());
        writeOut(panelOutput(measurement, settings, fft.SpectrumSize(), estimator, json));
        return kSuccess;
    }
    SourceTransform transform;
    transformSource(*source.source, settings, transform);
    const int N = source.source->size();
    // The same panel as above, but the transform was made outside the bench, so the window's list
    // item is worked out from the settings and the size instead of being read from the bench.
    if (!tones) {
        Measurement measurement;
        measurement.setEstimators({estimator});
        measurement.update(transform.fft, settings.harmonic,
                           windowedtransform::listItem(
                               windowedtransform::appliedWindow(settings.window, std::size_t(N))),
                           transform.weighted);
        writeOut(panelOutput(measurement, settings, N, estimator, json));
        return kSuccess;
    }
    reportClipping(transform.clipped, N);
    // The estimator is named just for known tones. Otherwise an empty record is joined in, which
    // adds no field.
    const records::Record settingsFields = records::joined(
        {{records::windowField(settings.windowText.toStdString())},
         known ? records::Record{records::estimatorField(estimator)} : records::Record{},
         sourceRecord(source, transform.clipped)});
    // Known tones are read from the transform already made; the averaged spectrum below serves the
    // search for tones.
    if (known) {
        writeOut(recordsOutput(settingsFields,
                               knownToneRecords(*source.source, transform, settings, estimator),
                               format));
        return kSuccess;
    }
    // The average is given the window itself, so it is fed the plain samples. transform.weighted
    // would have the window applied twice.
    SpectrumAverage average(settings.window, N);
    // A single segment makes an average of one, so a tone list is searched by the same
    // toneslist::found that serves recordings.
    average.add(transform.samples);
    const auto found =
        toneslist::found(average, source.source->sampleRate(), source.source->fullScale());
    writeOut(recordsOutput(settingsFields, toneRecords(*source.source, found), format));
    return kSuccess;
}

} // namespace commandline
