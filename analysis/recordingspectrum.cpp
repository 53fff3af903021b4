#include "analysis/recordingspectrum.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace recordingspectrum {

namespace {

void checkChoice(const Recording& recording, const SegmentChoice& choice, int N)
{
    const auto name = recording::quoted(recording.path());
    if (choice.channel < 0 || choice.channel >= recording.channels())
        throw RecordingError(name + ": has " + std::to_string(recording.channels()) +
                             " channel(s); there is no channel " +
                             std::to_string(choice.channel + 1));
    if (choice.start > recording.frames() || recording.frames() - choice.start < std::uint64_t(N))
        throw RecordingError(name + ": has " + std::to_string(recording.frames()) +
                             " frames; a segment of " + std::to_string(N) + " from frame " +
                             std::to_string(choice.start) + " does not fit");
    if (!(choice.overlapPercent >= 0 && choice.overlapPercent < 100))
        throw std::invalid_argument("the overlap must be 0 or more and below 100 %");
}

} // namespace

bool add(Recording& recording, const SegmentChoice& choice, SpectrumAverage& average,
         const Progress& progress)
{
    const int N = average.size();
    checkChoice(recording, choice, N);
    const auto n = std::size_t(N);
    const std::size_t step = spectrumaverage::segmentStep(N, choice.overlapPercent);
    const std::size_t total =
        choice.average ? spectrumaverage::segmentCount(recording.frames() - choice.start, N, step)
                       : 1;
    std::vector<double> segment(n);
    recording.read(choice.channel, choice.start, segment);
    for (std::size_t s = 0;;) {
        average.add(segment);
        ++s;
        if (progress && !progress(s, total))
            return false;
        if (s == total)
            return true;
        const std::uint64_t first = choice.start + s * step;
        if (step < n) {
            // The overlap is kept; only the step's new frames are read.
            std::copy(segment.begin() + std::ptrdiff_t(step), segment.end(), segment.begin());
            recording.read(choice.channel, first + (n - step),
                           std::span(segment).subspan(n - step));
        } else {
            recording.read(choice.channel, first, segment);
        }
    }
}

} // namespace recordingspectrum
