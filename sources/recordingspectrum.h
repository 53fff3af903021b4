// A recording's spectrum: one segment of N frames of a channel, or every
// segment of N from a start frame to the end, overlapping by a percentage,
// averaged (Welch). The frames are read a step at a time into the buffers
// of the few segments in work at once, so memory does not grow with the
// file; a channel the recording holds in memory (HeldRecording) is
// transformed where it lies.
#pragma once

#include "sources/recording.h"
#include "sources/spectrumaverage.h"

#include <cstddef>
#include <cstdint>
#include <functional>

struct SegmentChoice
{
    // 0 .. channels-1.
    int channel = 0;
    std::uint64_t start = 0;
    // Every segment from start on, averaged, rather than the one at start.
    bool average = false;
    // 0 <= overlapPercent < 100; read only when averaging.
    double overlapPercent = 50;
};

namespace recordingspectrum {

// How a recording's spectrum is transformed, in the window and on the
// command line alike: an average fast, a lone segment as the cycle
// transforms it (SegmentTransform).
inline SegmentTransform transformFor(const SegmentChoice& choice)
{
    return choice.average ? SegmentTransform::fast : SegmentTransform::exact;
}

// Called after each segment with the segments done and their total; answers
// false to stop.
using Progress = std::function<bool(std::size_t done, std::size_t total)>;

// Adds the chosen segments of recording, of average.size() frames each, to
// average. Throws RecordingError (naming the file) for a channel the
// recording lacks and for a start with not one whole segment after it, and
// as reads throw; std::invalid_argument for an overlap outside 0 .. <100.
// Answers false when progress stopped it (the segments added so far stay
// added).
bool add(Recording& recording, const SegmentChoice& choice, SpectrumAverage& average,
         const Progress& progress = {});

} // namespace recordingspectrum
