/*
 * Turns the recording options into a choice and each chosen file into a spectrum.
 * readRecordingChoice checks the texts and stores them in the units the sources take;
 * recordingSpectrum opens one file and averages its segments while a second thread prepares the
 * tone finder; spectrumRecords then lists the result line by line. A run stopped by the user comes
 * back without an average, so callers must test for that before asking for records.
 */
#include "app/recordingoptions.h"

#include "app/interrupt.h"
#include "app/options.h"
#include "app/progressline.h"
#include "estimation/toneslist.h"
#include "sources/signalsource.h"

#include <cmath>
#include <future>

namespace commandline {

namespace {

const QCommandLineOption kInput(QStringLiteral("input"),
                                "Measure a recording instead: an audio file (WAV, FLAC, AIFF, "
                                "... through libsndfile), CSV (one column per channel) or .npy. "
                                "May be given several times.",
                                "FILE");
const QCommandLineOption kChannel(QStringLiteral("channel"),
                                  "The recording's channel, 1 for the first (default 1).", "C",
                                  "1");
const QCommandLineOption kStart(QStringLiteral("start"),
                                "The first frame of the segment, from 0 (default 0).", "FRAME",
                                "0");
const QCommandLineOption kAverage(QStringLiteral("average"),
                                  "Average every segment from --start to the end (Welch).");
const QCommandLineOption kOverlap(QStringLiteral("overlap"),
                                  "Overlap of averaged segments in percent, 0 to below 100 "
                                  "(default 50).",
                                  "PERCENT", "50");
const QCommandLineOption kRawCodes(QStringLiteral("raw-codes"),
                                   "Read integer samples as their codes, full scale the largest "
                                   "code.");

} // namespace

void addRecordingOptions(QCommandLineParser& parser)
{
    parser.addOptions({kInput, kChannel, kStart, kAverage, kOverlap, kRawCodes});
}

RecordingChoice readRecordingChoice(const QCommandLineParser& parser, double rate)
{
    RecordingChoice choice;
    choice.files = parser.values(kInput);
    if (choice.files.isEmpty()) {
        // isSet is asked rather than value, because --channel, --start and --overlap answer their
        // defaults even when nobody gave them.
        for (const QCommandLineOption* option :
             {&kChannel, &kStart, &kAverage, &kOverlap, &kRawCodes}) {
            if (parser.isSet(*option))
                throw UsageError{QStringLiteral("--%1 chooses from a recording: give --input too")
                                     .arg(option->names().constFirst())};
        }
        return choice;
    }
    bool ok = false;
    const int channel = parser.value(kChannel).toInt(&ok);
    // Users count channels from 1 and the segment from 0, so --channel 2 is stored as 1 below.
    if (!ok || channel < 1)
        throw UsageError{QStringLiteral("--channel: \u201c%1\u201d is not a channel number, 1 for "
                                        "the first")
                             .arg(parser.value(kChannel))};
    const qulonglong start = parser.value(kStart).toULongLong(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("--start: \u201c%1\u201d is not a frame number, 0 or more")
                             .arg(parser.value(kStart))};
    const double overlap = parser.value(kOverlap).toDouble(&ok);
    if (!ok || !(overlap >= 0 && overlap < 100))
        throw UsageError{QStringLiteral("--overlap: \u201c%1\u201d is not a percentage from 0 to "
                                        "below 100")
                             .arg(parser.value(kOverlap))};
    choice.segment = {channel - 1, start, parser.isSet(kAverage), overlap};
    choice.options = {rate, parser.isSet(kRawCodes)};
    return choice;
}

// The finder thread holds a reference to the average, so the average must outlive it. The future
// is declared after result and therefore destroyed first; a future from std::async waits for its
// thread, so even when add throws, the average is freed only once the thread has ended.
RecordingSpectrum recordingSpectrum(const QString& path, const RecordingChoice& choice,
                                    const fourier::WindowSpec& window, int N)
{
    RecordingSpectrum result;
    result.recording = openRecording(path.toStdString(), choice.options);
    result.average = std::make_unique<SpectrumAverage>(
        window, N, recordingspectrum::transformFor(choice.segment));
    auto finder = std::async(
        std::launch::async, [&average = *result.average] { return toneslist::finderFor(average); });
    const InterruptNoted noted;
    ProgressLine line;
    // The callback both reports progress and decides whether to go on: answering false after an
    // interrupt makes add come back incomplete. A single segment draws no bar.
    const bool complete = recordingspectrum::add(
        *result.recording, choice.segment, *result.average,
        [&](std::size_t done, std::size_t total) {
            if (total > 1)
                line.show({static_cast<long long>(done), static_cast<long long>(total)});
            return !interrupted();
        });
    // Cleared before get, which may still wait for the thread, so no finished bar lingers
    // meanwhile.
    line.clear();
    result.finder = finder.get();
    // Dropped only after get has joined the thread that reads it. The recording and the finder
    // stay set.
    if (!complete)
        result.average.reset();
    return result;
}

std::vector<records::Record> spectrumRecords(const RecordingSpectrum& spectrum)
{
    const SpectrumAverage& average = *spectrum.average;
    const std::vector<double> magnitudes = average.magnitudes();
    const double rate = spectrum.recording->sampleRate();
    std::vector<records::Record> rows;
    for (std::size_t k = 0; k < magnitudes.size(); ++k) {
        const double amplitude = magnitudes[k] / average.coherentGain();
        rows.push_back({{"line", double(k)},
                        {"frequency_hz", double(k) * rate / average.size()},
                        {"amplitude", amplitude},
                        {"level_dbfs", records::number(signalsource::levelDbfs(
                                           amplitude, spectrum.recording->fullScale()))}});
    }
    return rows;
}

} // namespace commandline
