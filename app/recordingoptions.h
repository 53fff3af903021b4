// Recordings for export and measure: --input FILE (repeatable: a batch),
// --channel, --start, --average, --overlap, --raw-codes, with --rate for
// files that store none. Each file's (averaged) spectrum under the
// settings' window, with a progress line on a terminal and Ctrl+C.
#pragma once

#include "estimation/tonefinder.h"
#include "fourier/windowspec.h"
#include "sources/recording.h"
#include "sources/recordingspectrum.h"
#include "sources/spectrumaverage.h"
#include "studies/records.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <memory>

namespace commandline {

// --input, --channel, --start, --average, --overlap and --raw-codes.
void addRecordingOptions(QCommandLineParser& parser);

struct RecordingChoice
{
    // As given, in order; empty when --input is not.
    QStringList files;
    SegmentChoice segment;
    RecordingOptions options;
};
// Throws UsageError for a bad value, and for --channel, --start, --average,
// --overlap or --raw-codes without --input. rate is --rate's value, 0 when
// it is not given.
RecordingChoice readRecordingChoice(const QCommandLineParser& parser, double rate);

// One file's spectrum: the recording (open), its segments added to the
// average, and a tone finder for the window, made on a thread of its own
// while the average is taken.
struct RecordingSpectrum
{
    std::unique_ptr<Recording> recording;
    std::unique_ptr<SpectrumAverage> average;
    std::unique_ptr<ToneFinder> finder;
};
// Opens path and adds its chosen segments of N frames under window. Throws
// RecordingError (naming the file) for a bad file or choice; answers an
// empty average when Ctrl+C stopped it.
RecordingSpectrum recordingSpectrum(const QString& path, const RecordingChoice& choice,
                                    const fourier::WindowSpec& window, int N);

// One record per line 0 .. N/2: line, frequency_hz, amplitude (on the
// samples' scale, the window's coherent gain divided out) and level_dbfs.
std::vector<records::Record> spectrumRecords(const RecordingSpectrum& spectrum);

} // namespace commandline
