/*
 * Feeds one channel of a recording, segment by segment, into a spectrum average. Segments go in as
 * pairs, with an odd last one added alone. A channel held in memory is used in place; otherwise
 * two buffers take turns, and overlapping frames are carried over instead of being read again. The
 * choice is checked before anything is added, and progress is reported after each segment.
 */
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
    // Channels count from 0 in the code and from 1 in the message.
    if (choice.channel < 0 || choice.channel >= recording.channels())
        throw RecordingError(name + ": has " + std::to_string(recording.channels()) +
                             " channel(s); there is no channel " +
                             std::to_string(choice.channel + 1));
    // The first test protects the unsigned subtraction, which would wrap to a huge number for a
    // start beyond the end.
    if (choice.start > recording.frames() || recording.frames() - choice.start < std::uint64_t(N))
        throw RecordingError(name + ": has " + std::to_string(recording.frames()) +
                             " frames; a segment of " + std::to_string(N) + " from frame " +
                             std::to_string(choice.start) + " does not fit");
    // Negated so that NaN is refused too.
    if (!(choice.overlapPercent >= 0 && choice.overlapPercent < 100))
        throw std::invalid_argument("the overlap must be 0 or more and below 100 %");
}

} // namespace

// Returns true once all segments are in, and false if the progress callback asks to stop; segments
// added by then are not taken back here.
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
    std::size_t done = 0;
    const auto told = [&] { return !progress || progress(done, total); };
    // A channel in memory is transformed where it lies.
    if (const std::span<const double> held = recording.held(choice.channel); !held.empty()) {
        const auto at = [&](std::size_t index) {
            return held.subspan(std::size_t(choice.start) + index * step, n);
        };
        // With 5 segments, the pairs start at 0 and 2, and segment 4 is left for the single add
        // below.
        while (done + 1 < total) {
            bool goOn = true;
            // Both spans are formed before the call, so raising done in the callback does not
            // shift them. The callback counts the first segment of the pair; the second is counted
            // after the call.
            average.addPair(at(done), at(done + 1), [&] {
                ++done;
                goOn = told();
                return goOn;
            });
            // goOn carries the callback's answer out, so a stop after the first segment ends the
            // work without counting the second.
            if (!goOn)
                return false;
            ++done;
            if (!told())
                return false;
        }
        if (done == total)
            return true;
        average.add(at(done));
        ++done;
        return told();
    }
    // Two segments at a time, the second built from the first as the file
    // goes on: only each step's new frames are read where they overlap.
    std::vector<double> segments[2] = {std::vector<double>(n), std::vector<double>(n)};
    const auto next = [&](const std::vector<double>& from, std::vector<double>& to,
                          std::size_t index) {
        const std::uint64_t first = choice.start + index * step;
        // With n = 1000 and a step of 250, the last 750 frames move to the front and 250 are read
        // from first + 750. The two buffers must be different ones.
        if (step < n) {
            std::copy(from.begin() + std::ptrdiff_t(step), from.end(), to.begin());
            recording.read(choice.channel, first + (n - step), std::span(to).subspan(n - step));
        } else {
            recording.read(choice.channel, first, to);
        }
    };
    recording.read(choice.channel, choice.start, segments[0]);
    while (true) {
        // At the top of each round segments[0] holds segment number done.
        if (done + 1 == total) {
            average.add(segments[0]);
            ++done;
            return told();
        }
        next(segments[0], segments[1], done + 1);
        bool goOn = true;
        average.addPair(segments[0], segments[1], [&] {
            ++done;
            goOn = told();
            return goOn;
        });
        if (!goOn)
            return false;
        ++done;
        if (!told())
            return false;
        if (done == total)
            return true;
        // done has grown by two, so segments[1] holds the segment just before the one built here.
        next(segments[1], segments[0], done);
    }
}

} // namespace recordingspectrum
