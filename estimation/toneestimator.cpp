#include "estimation/toneestimator.h"

#include "estimation/ratiotables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Table resolution: linear interpolation between entries 1/512 line apart
// is off by under 2e-6 of the peak even on the rectangle's sharp lobe.
constexpr int kEntriesPerLine = ratiotables::kEntriesPerLine;
// Each step halves the 1/2-line interval: 40 leave 2^-41 line, the
// precision the header promises with room to spare.
constexpr int kBisectionSteps = 40;

} // namespace

ToneEstimator::ToneEstimator(std::span<const long double> weights)
    : ToneEstimator(weights, fourier::windowFigures(weights))
{
}

ToneEstimator::ToneEstimator(std::span<const long double> weights,
                             const fourier::WindowFigures& figures)
    : ToneEstimator(weights, figures.coherentGain)
{
}

struct ToneEstimator::Table
{
    explicit Table(std::span<const long double> weights) : response(weights)
    {
        const ratiotables::Entries* built = ratiotables::find(weights);
        for (std::size_t j = 0; j < entries.size(); ++j)
            entries[j].store(built ? (*built)[j] : kUnknown, std::memory_order_relaxed);
    }

    // No response is negative; a NaN one is worked out again on each read.
    static constexpr double kUnknown = -1.0;
    fourier::WindowResponse response;
    std::array<std::atomic<double>, kEntriesPerLine + 1> entries;
};

ToneEstimator::ToneEstimator(std::span<const long double> weights, double coherentGain)
    : m_coherentGain(coherentGain), m_table(std::make_shared<Table>(weights))
{
}

double ToneEstimator::entry(std::size_t j) const
{
    std::atomic<double>& slot = m_table->entries[j];
    double value = slot.load(std::memory_order_relaxed);
    if (value == Table::kUnknown) {
        // Threads that meet an unknown entry at once all store the same bits.
        value = m_table->response(double(j) / kEntriesPerLine);
        slot.store(value, std::memory_order_relaxed);
    }
    return value;
}

double ToneEstimator::response(double offset) const
{
    const double position = std::clamp(offset, 0.0, 1.0) * kEntriesPerLine;
    const auto j = std::min(std::size_t(position), std::size_t(kEntriesPerLine - 1));
    const double t = position - double(j);
    const double low = entry(j);
    return low + t * (entry(j + 1) - low);
}

double ToneEstimator::offsetForRatio(double ratio) const
{
    // A tone d off its line shows response(d) there and response(1 - d) on the
    // line beside it; for d in 0 .. 1/2 the quotient rises to 1.
    double low = 0.0;
    double high = 0.5;
    for (int step = 0; step < kBisectionSteps; ++step) {
        const double middle = (low + high) / 2;
        const double atMiddle = response(middle);
        const bool below = atMiddle > 0 && response(1 - middle) < ratio * atMiddle;
        (below ? low : high) = middle;
    }
    return (low + high) / 2;
}

ToneEstimator::Estimate ToneEstimator::estimate(const TFastFourier& fft, double nearLine) const
{
    const Estimate none{false, 0.0, 0.0};
    const int last = fft.SpectrumSize() / 2 - 1;
    if (!std::isfinite(nearLine) || nearLine < 0 || nearLine > last + 1)
        return none;
    const auto magnitude = [&](int k) { return k >= 1 && k <= last ? fft.MagnitudeAt(k) : 0.0; };
    const int centre = int(std::lround(nearLine));
    int peak = 0;
    double peakMagnitude = 0.0;
    for (int k = centre - 1; k <= centre + 1; ++k) {
        const double m = magnitude(k);
        if (m > peakMagnitude) {
            peak = k;
            peakMagnitude = m;
        }
    }
    if (peak == 0)
        return none;
    const double left = magnitude(peak - 1);
    const double right = magnitude(peak + 1);
    const int side = right >= left ? 1 : -1;
    const double ratio = std::min(std::max(left, right) / peakMagnitude, 1.0);
    const double offset = offsetForRatio(ratio);
    const double gain = m_coherentGain * response(offset);
    if (!(gain > 0))
        return none;
    return {true, peak + side * offset, peakMagnitude / gain};
}
