#include "analysis/spectrumaverage.h"

#include "analysis/fpfaults.h"

#include <algorithm>
#include <cmath>
#include <future>

SpectrumAverage::SpectrumAverage(const fourier::WindowSpec& window, int N)
{
    m_fft.SetSpectrumSize(N);
    const AppliedWindow applied = windowedtransform::appliedWindow(window, std::size_t(N));
    m_prepared = windowedtransform::preparedWindow(applied, std::size_t(N));
    windowedtransform::applyWindow(m_fft, applied);
    m_weights = m_fft.WindowWeights(applied.ordinal);
    long double sum = 0;
    long double squares = 0;
    for (long double w : m_weights) {
        sum += w;
        squares += w * w;
    }
    if (!(sum != 0))
        throw std::invalid_argument("the window's weights sum to zero");
    m_coherentGain = double(sum / N);
    m_noiseBandwidth = double(N * squares / (sum * sum));
    m_power.assign(std::size_t(N / 2 + 1), 0.0L);
    m_lines[0].assign(m_power.size(), 0.0);
}

void SpectrumAverage::transformLines(TFastFourier& fft, std::span<const double> segment,
                                     std::span<double> lines) const
{
    windowedtransform::transformPrepared(fft, m_prepared, segment);
    // MagnitudeAt's formula, with its fault check made once for all lines
    // rather than once per line.
    const std::span<const double> points = fft.PointData();
    const std::size_t N = std::size_t(fft.SpectrumSize());
    const auto re = [&](std::size_t p) { return points[2 * p]; };
    const auto im = [&](std::size_t p) { return points[2 * p + 1]; };
    runChecked([&] {
        const long double r0 = re(0);
        const long double i0 = im(0);
        lines[0] = double(std::sqrt(r0 * r0 + i0 * i0) / static_cast<long double>(N));
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const long double cosine = static_cast<long double>(re(k)) + re(N - k);
            const long double sine = static_cast<long double>(im(k)) - im(N - k);
            lines[k] =
                double(std::sqrt(cosine * cosine + sine * sine) / static_cast<long double>(N));
        }
    });
}

void SpectrumAverage::addLines(std::span<const double> lines)
{
    for (std::size_t k = 0; k < m_power.size(); ++k)
        m_power[k] += static_cast<long double>(lines[k]) * lines[k];
    ++m_count;
}

void SpectrumAverage::add(std::span<const double> segment)
{
    transformLines(m_fft, segment, m_lines[0]);
    addLines(m_lines[0]);
}

void SpectrumAverage::addPair(std::span<const double> first, std::span<const double> second,
                              const std::function<bool()>& between)
{
    if (!m_second) {
        m_second = std::make_unique<TFastFourier>();
        m_second->SetSpectrumSize(m_fft.SpectrumSize());
        windowedtransform::applyWindow(*m_second, m_prepared.window);
        m_lines[1].assign(m_power.size(), 0.0);
    }
    // The engine's fault flags are the thread's own, so each transform checks
    // its own; the other thread's fault comes back through get().
    auto other =
        std::async(std::launch::async, [&] { transformLines(*m_second, second, m_lines[1]); });
    transformLines(m_fft, first, m_lines[0]);
    other.get();
    addLines(m_lines[0]);
    if (between && !between())
        return;
    addLines(m_lines[1]);
}

void SpectrumAverage::clear()
{
    std::ranges::fill(m_power, 0.0L);
    m_count = 0;
}

std::vector<double> SpectrumAverage::magnitudes() const
{
    std::vector<double> result(m_power.size(), 0.0);
    if (m_count == 0)
        return result;
    for (std::size_t k = 0; k < m_power.size(); ++k)
        result[k] = double(std::sqrt(m_power[k] / static_cast<long double>(m_count)));
    return result;
}

namespace spectrumaverage {

std::size_t segmentStep(int N, double overlapPercent)
{
    const double step = std::round(N * (1 - overlapPercent / 100));
    return std::max<std::size_t>(1, std::size_t(step));
}

std::size_t segmentCount(std::size_t total, int N, std::size_t step)
{
    return total < std::size_t(N) ? 0 : (total - std::size_t(N)) / step + 1;
}

} // namespace spectrumaverage
