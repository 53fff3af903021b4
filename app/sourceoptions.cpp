/*
 * Builds the signal a command works on from its options and describes it for the records.
 * readSource first refuses options that contradict each other, then parses the values and makes a
 * tone source, a bench source or none at all. transformSource synthesises from that source, and
 * sourceSettings and sourceRecord write down how it was chosen. The parsers in signalsource
 * complain with std::invalid_argument, which parsed turns into a UsageError naming the option.
 */
#include "app/sourceoptions.h"

#include "app/options.h"
#include "app/output.h"
#include "benchcore/randomstate.h"

#include <stdexcept>

namespace commandline {

namespace {

const QCommandLineOption kTones(QStringLiteral("tones"),
                                "Synthetic signal: comma-separated tones "
                                "LINE:AMPLITUDE[:PHASE[:DBC/DBC/...]] (LINE a fractional line, "
                                "or HERTZhz; PHASE degrees or random; DBC harmonics 2, 3, ... in "
                                "dBc) and dc:VALUE.",
                                "LIST");
const QCommandLineOption kNoiseModel(QStringLiteral("noise-model"),
                                     "Noise of the synthetic signal: none (default), uniform:N "
                                     "(the bench's noise, N 0..100) or gaussian:SIGMA.",
                                     "MODEL", "none");
const QCommandLineOption kQuantize(QStringLiteral("quantize"),
                                   "Quantise the synthetic signal to BITS (1..24) over "
                                   "-FULLSCALE..FULLSCALE (default 1), mid-tread, clipping.",
                                   "BITS[:FULLSCALE]");
const QCommandLineOption kRate(QStringLiteral("rate"),
                               "Sample rate in Hz: of the tones (default 1000, the bench's), "
                               "or of a recording that stores none (CSV, .npy).",
                               "HZ");
constexpr double kToneRate = 1000;

// Runs parse, turning its complaint into a usage error headed by the option.
template <typename Parse> auto parsed(const QString& option, Parse parse)
{
    try {
        return parse();
    } catch (const std::invalid_argument& e) {
        throw UsageError{QStringLiteral("--%1: %2").arg(option, QString::fromUtf8(e.what()))};
    }
}

} // namespace

// 0 stands for "not given", which no accepted rate can be, since zero, negative, infinite and NaN
// values are all refused.
double sampleRate(const QCommandLineParser& parser)
{
    if (!parser.isSet(kRate))
        return 0;
    bool ok = false;
    const double rate = parser.value(kRate).toDouble(&ok);
    if (!ok || !std::isfinite(rate) || !(rate > 0))
        throw UsageError{QStringLiteral("--rate: \u201c%1\u201d is not a sample rate above 0 Hz")
                             .arg(parser.value(kRate))};
    return rate;
}

void addSynthesisOptions(QCommandLineParser& parser)
{
    parser.addOptions({kTones, kNoiseModel, kQuantize, kRate});
}

QCommandLineOption transformSizeOption()
{
    return QCommandLineOption(QStringLiteral("size"),
                              "Transform size N of the signal: a power of two 64..65536 "
                              "(default 2048, the window's).",
                              "N");
}

int transformSize(const QString& option, const QString& text)
{
    return parsed(option, [&] { return signalsource::parseSize(text.toStdString()); });
}

// The source stays null in two cases: with recordings, and without tones when no size was given.
// Callers must test it before using it. Conflicts between options are reported before any value is
// parsed, so a misplaced option is named even if its value is bad too.
SourceChoice readSource(const QCommandLineParser& parser, const RunSettings& settings,
                        std::optional<int> size, bool recordings, signalsource::DefaultPhase phase)
{
    SourceChoice choice;
    const bool tones = parser.isSet(kTones);
    if (tones && recordings)
        throw UsageError{QStringLiteral("--tones and --input are two signals: give one")};
    if (!tones && !recordings && parser.isSet(kRate))
        throw UsageError{QStringLiteral("--rate is the rate of tones or of a recording: give "
                                        "--tones or --input too")};
    for (const QCommandLineOption* option : {&kNoiseModel, &kQuantize}) {
        // --noise-model has the default "none", so its value cannot tell whether it was given;
        // isSet can.
        if (!tones && parser.isSet(*option))
            throw UsageError{QStringLiteral("--%1 shapes a synthetic signal: give --tones too")
                                 .arg(option->names().constFirst())};
    }
    const int N = size.value_or(2048);
    if (recordings)
        return choice;
    if (!tones) {
        // An explicit size without tones selects the bench's own signal, built from the settings'
        // noise and harmonic.
        if (size)
            choice.source = std::make_unique<signalsource::BenchSource>(
                settings.noise, settings.harmonic, N, signalsource::BenchGenerator::cycle);
        return choice;
    }
    // The texts are kept as given beside the parsed objects, because sourceSettings repeats them
    // in the records. The noise model therefore reads "none" when the option is absent, while
    // quantize stays empty.
    choice.tones = parser.value(kTones);
    choice.noiseModel = parser.value(kNoiseModel);
    const auto list = parsed(QStringLiteral("tones"), [&] {
        return signalsource::parseToneList(choice.tones.toStdString(), phase);
    });
    const auto noise = parsed(QStringLiteral("noise-model"), [&] {
        return signalsource::parseNoiseModel(choice.noiseModel.toStdString());
    });
    std::optional<signalsource::Quantiser> quantiser;
    if (parser.isSet(kQuantize)) {
        choice.quantize = parser.value(kQuantize);
        quantiser = parsed(QStringLiteral("quantize"), [&] {
            return signalsource::parseQuantiser(choice.quantize.toStdString());
        });
    }
    // sampleRate's 0 for an absent option must not reach ToneSource, so the default is chosen by
    // isSet.
    const double rate = parser.isSet(kRate) ? sampleRate(parser) : kToneRate;
    // The constructor runs inside parsed as well, so an invalid_argument it throws is also
    // reported under --tones.
    choice.source = parsed(QStringLiteral("tones"), [&] {
        return std::make_unique<signalsource::ToneSource>(list, noise, quantiser, N, rate,
                                                          choice.tones.toStdString());
    });
    return choice;
}

// Sets RandomState back to its start value before each synthesis, so that draws from it do not
// depend on what ran earlier and the order of calls does not change a result. Because it
// overwrites this shared state, a caller in the middle of its own random sequence loses its place.
void transformSource(const signalsource::SignalSource& source, const RunSettings& settings,
                     SourceTransform& out)
{
    RandomState = RandomStartValue;
    sourcespectrum::synthesise(source, settings.window, out);
}

// Needs a choice whose source is set, since size and rate are read from it. An option that was not
// given is recorded as having no value rather than as empty text: null in JSON and "-" in a table.
records::Record sourceSettings(const SourceChoice& choice)
{
    const auto text = [](const QString& value) -> records::Value {
        if (value.isEmpty())
            return std::monostate{};
        return value.toStdString();
    };
    return {
        {"tones", text(choice.tones)},
        {"noise_model", text(choice.noiseModel)},
        {"quantize", text(choice.quantize)},
        {"size", double(choice.source->size())},
        {"rate_hz", choice.source->sampleRate()},
    };
}

// Adds the clipped count after the same settings fields, so it shares the precondition that the
// source is set.
records::Record sourceRecord(const SourceChoice& choice, std::size_t clipped)
{
    return records::joined({sourceSettings(choice), {{"clipped_samples", double(clipped)}}});
}

// Silent when nothing was clipped. The notice goes to standard error, so data on standard output
// stays parseable.
void reportClipping(std::size_t clipped, int N)
{
    if (clipped > 0)
        writeError(QStringLiteral("the quantiser clipped %1 of %2 samples").arg(clipped).arg(N));
}

} // namespace commandline
