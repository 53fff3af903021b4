// The signal export and measure work on: the bench's test signal as the
// window's first cycle shows it (the default, its bits unchanged), or a
// synthetic one: a tone list with a noise model and a quantiser, at a
// transform size N of its own. The options, their validation and the one
// transform of such a signal.
#pragma once

#include "app/benchrun.h"
#include "converter/sourcespectrum.h"
#include "fourier/fastfourier.h"
#include "sources/signalsource.h"
#include "studies/records.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace commandline {

// --tones, --noise-model, --quantize and --rate.
void addSynthesisOptions(QCommandLineParser& parser);
// --size N, the transform's size (measure; export reads its --size itself,
// which also takes a chart's WxH).
QCommandLineOption transformSizeOption();
// The transform size text as given: a power of two 64..65536.
int transformSize(const QString& option, const QString& text);

struct SourceChoice
{
    // Empty for the window's first cycle (neither --tones nor --size given).
    std::unique_ptr<signalsource::SignalSource> source;
    // The options as given, for the records.
    QString tones;
    QString noiseModel;
    QString quantize;
};

// The source the options ask for: a ToneSource for --tones, the bench
// signal at settings' noise and harmonic when only a size is given, or none
// (also when recordings are given instead). size is the --size given, if
// any. Throws UsageError for a bad value, for --noise-model or --quantize
// without --tones, --rate without --tones or recordings, and --tones with
// recordings.
// A tone without a phase gets phase's default (0 degrees unless asked).
SourceChoice readSource(const QCommandLineParser& parser, const RunSettings& settings,
                        std::optional<int> size, bool recordings,
                        signalsource::DefaultPhase phase = signalsource::DefaultPhase::zero);
// --rate's value; 0 when it is not given. Throws UsageError unless above 0.
double sampleRate(const QCommandLineParser& parser);

// One synthesis of a source (draw 0 of seed 0; the bench signal from the
// cycle generator's start, as the window's first cycle) under the
// settings' window, as sourcespectrum makes it for the signal view too.
using SourceTransform = sourcespectrum::Synthesis;
void transformSource(const signalsource::SignalSource& source, const RunSettings& settings,
                     SourceTransform& out);

// The settings of a synthetic source: tones, noise_model, quantize (no
// value when not given), size and rate_hz.
records::Record sourceSettings(const SourceChoice& choice);
// sourceSettings and clipped_samples.
records::Record sourceRecord(const SourceChoice& choice, std::size_t clipped);

// "the quantiser clipped C of N samples" on standard error, when it did.
void reportClipping(std::size_t clipped, int N);

} // namespace commandline
