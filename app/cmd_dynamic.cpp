// fftbench dynamic: a converter's figures (SNR, SINAD, THD, SFDR, ENOB, the
// noise floor, the harmonics) of a synthetic signal or a recording, from its
// spectrum or by the sine fit.
#include "app/benchrun.h"
#include "app/commandline.h"
#include "app/commands.h"
#include "app/options.h"
#include "app/output.h"
#include "app/recordingoptions.h"
#include "app/recordwriter.h"
#include "app/sourceoptions.h"
#include "converter/averagefigures.h"
#include "converter/dynamicfigures.h"
#include "converter/sinefit.h"
#include "sources/spectrumaverage.h"
#include "studies/records.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace commandline {

namespace {

// What the figures are read from: a spectrum in PowerAt's scale with its
// window's weights, and the time samples of the same segment.
struct Capture
{
    // power and weights must describe the same transform or average: DynamicAnalyzer is built from
    // the weights and then reads the powers.
    std::vector<double> power;
    std::vector<long double> weights;
    // Filled for both methods, not just the sine fit: their count is also the size that the JSON
    // settings report.
    std::vector<double> samples;
    double sampleRate = 1;
    // The signal's own full scale. --full-scale changes the value in DynamicSettings and leaves
    // this one alone, so the clipping check for a recording still compares with the recording's
    // range.
    double fullScale = 1;
};

// One transformSource call supplies the spectrum and the samples, so the two methods judge the
// same segment. Clipping is reported here, which is why dynamicCommand runs its own clipping check
// for recordings alone.
Capture sourceCapture(const signalsource::SignalSource& source, const RunSettings& settings)
{
    SourceTransform transform;
    transformSource(source, settings, transform);
    reportClipping(transform.clipped, source.size());
    Capture c;
    c.power = sourcespectrum::powers(transform.fft);
    c.weights = sourcespectrum::weights(transform.fft);
    // The samples are moved out of the local transform, so transform.samples must not be read
    // after this line.
    c.samples = std::move(transform.samples);
    c.sampleRate = source.sampleRate();
    c.fullScale = source.fullScale();
    return c;
}

// The recording's (averaged) spectrum of N-frame segments, and its first
// segment's samples for the sine fit and the clipping check.
Capture recordingCapture(const RecordingChoice& choice, const RunSettings& settings, int N)
{
    // One file is read: dynamicCommand refuses a second --input before it calls this.
    const RecordingSpectrum spectrum =
        recordingSpectrum(choice.files.constFirst(), choice, settings.window, N);
    if (!spectrum.average)
        throw std::runtime_error("stopped");
    Capture c;
    // The result has to be in the scale that sourcespectrum::powers gives for a source, because
    // spectrumResult analyses both without knowing where they came from.
    c.power = averagefigures::powers(spectrum.average->magnitudes(), N);
    c.weights.assign(spectrum.average->weights().begin(), spectrum.average->weights().end());
    // Sized before the read: read is given the vector and no separate count of frames.
    c.samples.resize(std::size_t(N));
    spectrum.recording->read(choice.segment.channel, choice.segment.start, c.samples);
    c.sampleRate = spectrum.recording->sampleRate();
    c.fullScale = spectrum.recording->fullScale();
    return c;
}

// The figures common to both methods, as one record: a figure not
// measurable has no value.
struct Result
{
    // Empty when the analysis as a whole worked. Otherwise dynamicCommand prints this text and
    // fails without writing any figures.
    std::string failure;
    // The order here is the order of the CSV columns and the table's rows. Both methods add the
    // same ten names first, in the same order, and end with one field of their own.
    records::Record fields;
    // Each record holds order, frequency and level in that order, because csvOutput reads them by
    // position. The sine fit leaves the list empty.
    std::vector<records::Record> harmonics;
    // Field name and reason of each figure given without a value.
    std::vector<std::pair<std::string, std::string>> reasons;
};

// Keeps fields and reasons in step. The field is added even without a value, so the columns stay
// the same from run to run, and its reason is stored under the same name, by which tableOutput
// pairs the two again.
void add(Result& r, const char* name, const Figure& figure)
{
    r.fields.push_back(
        {name, figure.measured() ? records::number(figure.value) : records::Value{}});
    if (!figure.measured())
        r.reasons.emplace_back(name, figure.reason);
}

// The settings must already hold the capture's sample rate and the chosen full scale;
// dynamicCommand fills them in between the capture and this call.
Result spectrumResult(const Capture& c, const DynamicSettings& settings)
{
    const DynamicFigures f = DynamicAnalyzer(c.weights).analyse(c.power, settings);
    Result r;
    r.failure = f.failure;
    add(r, "snr_db", f.snrDb);
    add(r, "sinad_db", f.sinadDb);
    add(r, "thd_db", f.thdDb);
    add(r, "sfdr_db", f.sfdrDb);
    add(r, "sfdr_hz", f.sfdrHz);
    add(r, "enob_bits", f.enobBits);
    add(r, "noise_floor_dbfs_per_hz", f.noiseFloorDbfsPerHz);
    add(r, "noise_floor_dbfs_per_line", f.noiseFloorDbfsPerLine);
    // The frequency is a plain number with no reason of its own, so the failure of the whole
    // analysis decides whether it counts as measured.
    add(r, "fundamental_hz",
        f.failure.empty() ? Figure::of(f.fundamentalHz) : Figure::notMeasurable(f.failure));
    add(r, "fundamental_dbfs", f.fundamentalDbfs);
    // The eleventh field belongs to this method; the sine fit puts its residual there.
    add(r, "leakage_dbc", f.leakageDbc);
    // A harmonic whose level could not be measured keeps its row, with order and frequency and an
    // empty level. No entry is made in reasons for it.
    for (const HarmonicRow& row : f.harmonics) {
        r.harmonics.push_back(
            {{"order", double(row.order)},
             {"frequency_hz", row.frequencyHz},
             {"level_dbc",
              row.levelDbc.measured() ? records::number(row.levelDbc.value) : records::Value{}}});
    }
    return r;
}

// Works on the time samples and ignores the capture's power and weights. The full scale comes from
// the settings and not from the capture, so that --full-scale counts here too.
Result fitResult(const Capture& c, const DynamicSettings& settings)
{
    SineFitSettings s;
    s.sampleRate = c.sampleRate;
    s.fullScale = settings.fullScale;
    // Passed on as it stands, set or unset, so --fundamental steers the fit just as it steers the
    // spectrum method.
    s.frequencyHz = settings.fundamentalHz;
    const SineFit fit = fitSine(c.samples, s);
    // Clipping is a notice and the figures are still returned, whereas fit.failure ends the
    // command.
    if (!fit.clipping.empty())
        writeError(QString::fromStdString(fit.clipping));
    Result r;
    r.failure = fit.failure;
    // The figures this method cannot give are still added, without a value and with this shared
    // reason, so the record matches the one from spectrumResult name for name.
    const Figure none = Figure::notMeasurable("the sine fit gives SINAD and ENOB only");
    add(r, "snr_db", none);
    add(r, "sinad_db", fit.sinadDb);
    add(r, "thd_db", none);
    add(r, "sfdr_db", none);
    add(r, "sfdr_hz", none);
    add(r, "enob_bits", fit.enobBits);
    add(r, "noise_floor_dbfs_per_hz", none);
    add(r, "noise_floor_dbfs_per_line", none);
    add(r, "fundamental_hz",
        fit.failure.empty() ? Figure::of(fit.frequencyHz) : Figure::notMeasurable(fit.failure));
    add(r, "fundamental_dbfs", fit.amplitudeDbfs);
    // Like the frequency above, the residual is a plain number that means something only after a
    // successful fit.
    add(r, "residual_rms",
        fit.failure.empty() ? Figure::of(fit.residualRms) : Figure::notMeasurable(fit.failure));
    return r;
}

std::string jsonOutput(const records::Record& settings, const Result& r)
{
    // The figures' object with the harmonics' list and the reasons added
    // before its closing brace.
    const std::string fields = recordwriter::jsonObject(r.fields);
    std::string harmonics;
    for (const records::Record& h : r.harmonics) {
        // The separator goes before each object but the first: two harmonics give "{..}, {..}",
        // and none leaves the text empty, so the output has "harmonics": [].
        if (!harmonics.empty())
            harmonics.append(", ");
        harmonics.append(recordwriter::jsonObject(h));
    }
    records::Record reasons;
    for (const auto& [name, why] : r.reasons)
        reasons.push_back({name, why});
    std::string out = "{\"settings\": ";
    out.append(recordwriter::jsonObject(settings));
    out.append(",\n \"figures\": ");
    // Cutting the last character reopens the object: {"snr_db": 70} becomes {"snr_db": 70 and the
    // next members follow after a comma. This relies on jsonObject ending in its brace and on
    // there being at least one field, which both result functions ensure.
    out.append(std::string_view(fields).substr(0, fields.size() - 1));
    out.append(", \"harmonics\": [");
    out.append(harmonics);
    out.append("], \"not_measurable\": ");
    out.append(recordwriter::jsonObject(reasons));
    // The first brace closes the figures, whose own was cut off above; the second closes the outer
    // object.
    out.append("}}\n");
    return out;
}

// One row: the figures, then each harmonic's frequency and level.
std::string csvOutput(const Result& r)
{
    records::Record row = r.fields;
    for (const records::Record& h : r.harmonics) {
        // The order is held as a double. Without the cast to int, to_string would turn 2 into
        // "2.000000" and the column would not be called h2_frequency_hz. std::get throws on any
        // other type, so the order must stay first and be a number.
        const std::string order = std::to_string(int(std::get<double>(h[0].value)));
        row.push_back({"h" + order + "_frequency_hz", h[1].value});
        row.push_back({"h" + order + "_level_dbc", h[2].value});
    }
    const std::vector<records::Record> rows{row};
    return recordwriter::csv(rows);
}

// Figure and value (or why there is none), a blank line, the harmonics.
std::string tableOutput(const Result& r)
{
    std::vector<std::vector<std::string>> lines;
    for (const records::Field& field : r.fields) {
        std::string value;
        // get_if gives null for a field without a value, and the text then stays empty until the
        // loop below finds the reason. Six significant digits are shown: 70.123456 prints as
        // 70.1235.
        if (const double* v = std::get_if<double>(&field.value))
            value = QString::number(*v, 'g', 6).toStdString();
        for (const auto& [name, why] : r.reasons)
            if (name == field.name)
                value = std::string("not measurable: ").append(why);
        lines.push_back({field.name, value});
    }
    std::string text = recordwriter::columns(lines);
    // With no harmonics, as after a sine fit, the blank line is dropped along with the second
    // block.
    if (!r.harmonics.empty()) {
        text.push_back('\n');
        text.append(recordwriter::table(r.harmonics));
    }
    return text;
}

// Both limits are included: with low at 2, "1" is refused and "2" passes. Text such as "6.5", or a
// number too large for an int, clears ok and is refused as well. Nothing but low keeps the value
// positive.
int positiveInt(const QString& option, const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        throw UsageError{QStringLiteral("--%1: %2 is not a whole number %3 .. %4")
                             .arg(option, text)
                             .arg(low)
                             .arg(high)};
    return value;
}

double positiveNumber(const QString& option, const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        throw UsageError{
            QStringLiteral("--%1: %2 is not a finite number above 0").arg(option, text)};
    return value;
}

} // namespace

// Checks what it can of the options before capturing, completes the settings from the capture,
// then analyses and prints. Wrong options throw UsageError; a run that fails prints its reason and
// returns kRunFailure.
int dynamicCommand(const QStringList& args)
{
    QCommandLineParser parser;
    addSettingsOptions(parser);
    addSynthesisOptions(parser);
    addRecordingOptions(parser);
    const QCommandLineOption sizeOption = transformSizeOption();
    const QCommandLineOption formatOption(
        QStringLiteral("format"), "Output: table (default), json, or csv.", "FORMAT", "table");
    const QCommandLineOption harmonicsOption(QStringLiteral("harmonics"),
                                             "Highest harmonic order counted, 2..100 (default 6).",
                                             "H", "6");
    const QCommandLineOption fundamentalOption(
        QStringLiteral("fundamental"),
        "The fundamental's frequency in Hz (default: the largest tone away from DC).", "HZ");
    const QCommandLineOption methodOption(
        QStringLiteral("method"), "fft (default): from the spectrum; sinefit: IEEE 1057 fit.",
        "METHOD", "fft");
    const QCommandLineOption fullScaleOption(
        QStringLiteral("full-scale"),
        "Amplitude of a full-scale sine (default: the source's or the recording's).", "X");
    parser.addOptions({sizeOption, formatOption, harmonicsOption, fundamentalOption, methodOption,
                       fullScaleOption});
    if (!parse(parser, args,
               QStringLiteral("Prints a converter's figures: SNR, SINAD, THD, SFDR, ENOB, the "
                              "noise floor and the harmonics, of --tones or --input, from the "
                              "spectrum (default window Kaiser, beta 24) or by the sine fit.")))
        return kSuccess;
    RunSettings settings = readSettings(parser);
    // An explicit --window wins. The text has to change together with the window, as it is what
    // the JSON settings name, and both must change before readSource and the capture use the
    // settings.
    if (!parser.isSet(QStringLiteral("window"))) {
        settings.window = defaultDynamicWindow();
        settings.windowText = QString::fromStdString(fourier::windowSpecText(settings.window));
    }
    const QString format = choice(parser, formatOption, {"table", "json", "csv"});
    const QString method = choice(parser, methodOption, {"fft", "sinefit"});
    DynamicSettings dynamic;
    dynamic.harmonics =
        positiveInt(QStringLiteral("harmonics"), parser.value(harmonicsOption), 2, kMaxHarmonics);
    if (parser.isSet(fundamentalOption))
        dynamic.fundamentalHz =
            positiveNumber(QStringLiteral("fundamental"), parser.value(fundamentalOption));
    // Kept optional so that a size not given stays distinguishable: readSource receives it as it
    // is, and a recording falls back to its own default below.
    const std::optional<int> size =
        parser.isSet(sizeOption)
            ? std::optional(transformSize(QStringLiteral("size"), parser.value(sizeOption)))
            : std::nullopt;
    const RecordingChoice recordings = readRecordingChoice(parser, sampleRate(parser));
    const SourceChoice source = readSource(parser, settings, size, !recordings.files.isEmpty());
    if (recordings.files.size() > 1)
        throw UsageError{QStringLiteral("--input: dynamic reads one recording")};
    // There is no default signal here, unlike in measure, which turns to the bench's own signal.
    if (!source.source && recordings.files.isEmpty())
        throw UsageError{
            QStringLiteral("give --tones (with --quantize, --noise-model) or --input")};

    Capture capture;
    try {
        // A recording without --size is cut into segments of 16384 frames. For a source the size
        // was already settled by readSource.
        capture = recordings.files.isEmpty()
                      ? sourceCapture(*source.source, settings)
                      : recordingCapture(recordings, settings, size.value_or(16384));
    } catch (const RecordingError& e) {
        writeError(QString::fromStdString(e.what()));
        return kRunFailure;
    }
    // This looks at the first N frames and compares them with the recording's own full scale, not
    // with --full-scale. It is a notice; the analysis goes on.
    if (!recordings.files.isEmpty())
        if (const std::string clipped = clippingReason(capture.samples, capture.fullScale);
            !clipped.empty())
            writeError(QString::fromStdString(clipped));
    // Known only after the capture, and needed by both methods, so these two are filled in last.
    dynamic.sampleRate = capture.sampleRate;
    dynamic.fullScale =
        parser.isSet(fullScaleOption)
            ? positiveNumber(QStringLiteral("full-scale"), parser.value(fullScaleOption))
            : capture.fullScale;
    // This check has to wait for the sample rate. At 48000 Hz, 24000 is accepted and 24001
    // refused.
    if (dynamic.fundamentalHz && *dynamic.fundamentalHz > dynamic.sampleRate / 2)
        throw UsageError{QStringLiteral("--fundamental: %1 Hz lies above half the sample rate "
                                        "(%2 Hz)")
                             .arg(*dynamic.fundamentalHz)
                             .arg(dynamic.sampleRate / 2)};

    // choice has already limited the method to two names, so anything but fft is the sine fit.
    const Result result = method == QLatin1String("fft") ? spectrumResult(capture, dynamic)
                                                         : fitResult(capture, dynamic);
    if (!result.failure.empty()) {
        writeError(QString::fromStdString(result.failure));
        return kRunFailure;
    }
    // Used by the JSON output alone; CSV and table show just the results. The size is the count of
    // samples captured, so it is right whichever default applied.
    const records::Record settingsFields{records::windowField(settings.windowText.toStdString()),
                                         {"method", method.toStdString()},
                                         {"harmonics", double(dynamic.harmonics)},
                                         {"sample_rate_hz", dynamic.sampleRate},
                                         {"full_scale", dynamic.fullScale},
                                         {"size", double(capture.samples.size())}};
    if (format == QLatin1String("json"))
        writeOut(jsonOutput(settingsFields, result));
    else if (format == QLatin1String("csv"))
        writeOut(csvOutput(result));
    else
        writeOut(tableOutput(result));
    return kSuccess;
}

} // namespace commandline
