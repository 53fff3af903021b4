#include "analysis/measurement.h"

#include "fourier/windownames.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Distance in lines from a component at line to the nearest image of itself:
// the mirror of a real signal's tone at -line and at N - line.
double mirrorGap(double line, int N)
{
    return std::min(2 * line, N - 2 * line);
}

} // namespace

void Measurement::update(const TFastFourier& fft, int m, int selected)
{
    const bool named = selected >= 0 && selected < int(fourier::kWindowNames.size());
    m_windowName = named ? fourier::kWindowNames[std::size_t(selected)] : fourier::kNoWindowName;
    refreshWindow(fft);
    const auto all = testsignal::components(m);
    for (int c = 0; c < int(all.size()); ++c)
        m_rows[std::size_t(c)] = measure(fft, all, c);
}

void Measurement::refreshWindow(const TFastFourier& fft)
{
    const int ordinal = int(fft.WeightingWindow());
    const bool user = fft.WeightingWindow() == TFastFourierWgtWin::fwUserDef;
    const std::span<const double> userWindow = fft.UserWindow();
    const bool sameUserWindow = !user || std::equal(userWindow.begin(), userWindow.end(),
                                                    m_userWindow.begin(), m_userWindow.end());
    if (ordinal == m_ordinal && fft.SpectrumSize() == m_size && sameUserWindow)
        return;
    m_ordinal = ordinal;
    m_size = fft.SpectrumSize();
    if (user)
        m_userWindow.assign(userWindow.begin(), userWindow.end());
    else
        m_userWindow.clear();
    const std::vector<long double> weights = fft.WindowWeights(fft.WeightingWindow());
    try {
        if (m_scope == Scope::estimates) {
            m_estimator.emplace(weights, fourier::windowCoherentGain(weights));
            return;
        }
        m_figures = fourier::windowFigures(weights);
        m_estimator.emplace(weights, *m_figures);
    } catch (const std::invalid_argument&) {
        m_figures.reset();
        m_estimator.reset();
    }
}

ComponentRow Measurement::measure(const TFastFourier& fft,
                                  const std::array<testsignal::Component, 3>& all, int index) const
{
    const int N = fft.SpectrumSize();
    const testsignal::Component& truth = all[std::size_t(index)];
    ComponentRow row{truth, ComponentRow::State::Absent, -1, truth.line(N), 0.0, 0.0};
    if (!truth.present())
        return row;
    for (int o = 0; o < int(all.size()); ++o) {
        const auto& other = all[std::size_t(o)];
        if (o != index && other.present() &&
            std::abs(other.line(N) - row.trueLine) <= kOverlapLines) {
            row.state = ComponentRow::State::Overlapping;
            row.overlapsWith = o;
            return row;
        }
    }
    if (mirrorGap(row.trueLine, N) <= kOverlapLines) {
        row.state = ComponentRow::State::Overlapping;
        return row;
    }
    row.state = ComponentRow::State::Unmeasured;
    if (!m_estimator)
        return row;
    const ToneEstimator::Estimate estimate = m_estimator->estimate(fft, row.trueLine);
    if (estimate.valid) {
        row.state = ComponentRow::State::Estimated;
        row.estimatedLine = estimate.line;
        row.estimatedAmplitude = estimate.amplitude;
    }
    return row;
}
