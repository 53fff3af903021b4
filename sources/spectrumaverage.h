// An averaged spectrum (Welch's method): segments of N samples, each
// weighted by one window and transformed (by default exactly as the bench's
// cycle does, windowedtransform; see SegmentTransform below), their line
// powers summed and the mean's square root kept. One segment transformed
// exactly gives that transform's magnitudes bit for bit.
//
// Scale: the engine's MagnitudeAt, on which a sinusoid of amplitude A exactly
// on a line reads A times the window's coherent gain; amplitude() divides
// that gain out. For white noise of variance s^2 the mean of magnitude(k)^2
// is 4 s^2 ENBW coherentGain^2 / N (ENBW in lines).
//
// How segments are transformed is chosen when the average is made:
// - SegmentTransform::exact, the default: by the bench's engine, as the cycle
//   transforms (above).
// - SegmentTransform::fast: the samples weighted by the same weights rounded
//   to double and transformed in double by FFTW (a real-input plan), each
//   line within 1e-14 of the largest of its exact counterparts (tested).
//   A long Welch average of a recording is for the eye and the tone list,
//   and there the exact arithmetic cost ten times the transform; a segment
//   holding an infinity or a NaN, or one whose lines leave double's range,
//   is handed to the engine instead, so it faults as the exact one does.
//
// Owns one engine of N points and the window's weights; add() allocates
// nothing. A second engine, made on the first addPair() or addSegments(),
// transforms segments of a long average on a second thread.
#pragma once

#include "benchcore/windowedtransform.h"
#include "fourier/fastfourier.h"
#include "fourier/windowspec.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

enum class SegmentTransform { exact, fast };

class SpectrumAverage
{
public:
    // Throws std::invalid_argument for a window that cannot be formed at N
    // points, EVornFourierError for an N the engine refuses.
    SpectrumAverage(const fourier::WindowSpec& window, int N,
                    SegmentTransform transform = SegmentTransform::exact);
    ~SpectrumAverage();
    SpectrumAverage(SpectrumAverage&&) = delete;

    int size() const { return m_size; }
    SegmentTransform segmentTransform() const { return m_transform; }
    // Weights the N samples of one segment, transforms them and adds each
    // line's power. Faults raise as the transform raises them.
    void add(std::span<const double> segment);
    // The two segments as add(first) then add(second) would add them (the
    // same bits: the transforms run side by side, the sums in order), with
    // between() asked after the first; when it answers false the second is
    // not added. Faults raise as add's do, and then neither is added.
    void addPair(std::span<const double> first, std::span<const double> second,
                 const std::function<bool()>& between);

    // Segments handed to addSegments that may be in work at once.
    static constexpr std::size_t kSegmentsInFlight = 4;
    using SegmentAt = std::function<std::span<const double>(std::size_t index)>;
    // Segments 0 .. count - 1 as add() would add them one by one (the same
    // bits: both threads transform whichever segment comes next, and the
    // lines are summed in order on the calling thread), with told() asked
    // after each; when it answers false the rest are not added and false
    // is answered. segmentAt(i) is called on the calling thread, in order
    // and once for each i; the samples it gives must stay as they are until
    // segmentAt(i + kSegmentsInFlight) is called or this returns. A fault
    // raises as add's does, with the segments before the faulting one
    // added; what segmentAt or told throws passes through, the segments
    // added so far staying added. No segment is read once this has
    // returned or thrown.
    bool addSegments(std::size_t count, const SegmentAt& segmentAt,
                     const std::function<bool()>& told);
    // Forgets the segments added so far.
    void clear();
    std::size_t count() const { return m_count; }

    // Line k's root mean power, k = 0 .. N/2, on MagnitudeAt's scale; all 0
    // before the first segment.
    std::vector<double> magnitudes() const;

    // The weights the transform applies, in extended precision.
    std::span<const long double> weights() const { return m_weights; }
    double coherentGain() const { return m_coherentGain; }
    // N sum(w^2) / sum(w)^2, in lines.
    double noiseBandwidth() const { return m_noiseBandwidth; }

private:
    // One thread's engine and FFTW buffers.
    struct Worker;
    // Line k's magnitude, k = 0 .. N/2, of segment transformed by worker.
    void transformLines(Worker& worker, std::span<const double> segment,
                        std::span<double> lines) const;
    void transformExactly(TFastFourier& fft, std::span<const double> segment,
                          std::span<double> lines) const;
    // False when the segment is left to the engine.
    bool transformFast(Worker& worker, std::span<const double> segment,
                       std::span<double> lines) const;
    void addLines(std::span<const double> lines);

    // The second engine and the thread it runs on, and one use of them.
    class Second;
    class Run;
    // FFTW's plan for N, shared by both threads.
    class FastPlan;

    int m_size = 0;
    SegmentTransform m_transform;
    std::unique_ptr<FastPlan> m_plan;
    std::unique_ptr<Worker> m_worker;
    std::unique_ptr<Second> m_second;
    std::vector<double> m_lines;
    PreparedWindow m_prepared;
    std::vector<long double> m_weights;
    // The weights rounded to double, for the fast transform.
    std::vector<double> m_fastWeights;
    double m_coherentGain = 0;
    double m_noiseBandwidth = 0;
    // Line k's summed power: m_power's, plus m_fastPower's for the fast
    // transform.
    long double power(std::size_t k) const
    {
        return m_fastPower.empty() ? m_power[k] : m_power[k] + m_fastPower[k];
    }

    std::vector<long double> m_power;
    std::vector<double> m_fastPower;
    std::size_t m_count = 0;
};

namespace spectrumaverage {

// Samples between the starts of two segments of N overlapping by
// overlapPercent (0 <= overlapPercent < 100), at least 1.
std::size_t segmentStep(int N, double overlapPercent);
// Segments of N that fit in total samples with that step; 0 when total < N.
std::size_t segmentCount(std::size_t total, int N, std::size_t step);

} // namespace spectrumaverage
