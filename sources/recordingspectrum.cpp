/*
 * Feeds segments of a recording's channel to a spectrum average. After the choice is checked, a
 * channel held in memory is handed over as views of its samples; otherwise a ring of buffers is
 * filled from the file, each from the one before. Both ways share one progress callback, whose
 * false answer stops the work.
 */
#include "sources/recordingspectrum.h"

#include <algorithm>
#include <span>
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
    // The first test keeps the subtraction from wrapping below zero.
    if (choice.start > recording.frames() || recording.frames() - choice.start < std::uint64_t(N))
        throw RecordingError(name + ": has " + std::to_string(recording.frames()) +
                             " frames; a segment of " + std::to_string(N) + " from frame " +
                             std::to_string(choice.start) + " does not fit");
    // Written as a negation so that NaN is refused too.
    if (!(choice.overlapPercent >= 0 && choice.overlapPercent < 100))
        throw std::invalid_argument("the overlap must be 0 or more and below 100 %");
}

} // namespace

bool add(Recording& recording, const SegmentChoice& choice, SpectrumAverage& average,
         const Progress& progress)
{
    const int N = average.size();
    // Must come before the segment count, whose frames() - start would wrap for a start beyond the
    // end.
    checkChoice(recording, choice, N);
    const auto n = std::size_t(N);
    const std::size_t step = spectrumaverage::segmentStep(N, choice.overlapPercent);
    const std::size_t total =
        choice.average ? spectrumaverage::segmentCount(recording.frames() - choice.start, N, step)
                       : 1;
    std::size_t done = 0;
    const auto told = [&] {
        ++done;
        // Without a callback the answer is true, so the work runs to the end.
        return !progress || progress(done, total);
    };
    // A channel in memory is transformed where it lies.
    if (const std::span<const double> held = recording.held(choice.channel); !held.empty())
        return average.addSegments(
            total,
            [&](std::size_t index) {
                return held.subspan(std::size_t(choice.start) + index * step, n);
            },
            told);
    // Segment i lies in buffer i % kSegmentsInFlight, built from segment
    // i - 1 as the file goes on: only each step's new frames are read where
    // they overlap.
    constexpr std::size_t kBuffers = SpectrumAverage::kSegmentsInFlight;
    std::vector<std::vector<double>> buffers(kBuffers, std::vector<double>(n));
    return average.addSegments(
        total,
        [&](std::size_t index) {
            std::vector<double>& to = buffers[index % kBuffers];
            const std::uint64_t first = choice.start + index * step;
            // Relies on segments being asked for in ascending order, so that the previous buffer
            // already holds segment index - 1. With 1024 frames and a step of 256, the last 768
            // frames are copied to the front and 256 are read from first + 768. Without overlap
            // there is nothing to reuse, and the whole segment is read.
            if (index > 0 && step < n) {
                const std::vector<double>& from = buffers[(index - 1) % kBuffers];
                std::copy(from.begin() + std::ptrdiff_t(step), from.end(), to.begin());
                recording.read(choice.channel, first + (n - step), std::span(to).subspan(n - step));
            } else {
                recording.read(choice.channel, first, to);
            }
            return std::span<const double>(to);
        },
        told);
}

} // namespace recordingspectrum
