/*
 * Measures the components of the test signal with each chosen kind of estimator and keeps one set
 * of rows per kind. An update first brings the window's figures and estimators up to date, then
 * places each component, and lets the estimators work only on those that stand clear of others.
 * The window's tables are cached under its ordinal, the spectrum size and, for a user window, the
 * weights.
 */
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

void Measurement::setEstimators(std::vector<EstimatorKind> kinds)
{
    // Thrown before anything is changed, so the previous estimators stay in use.
    if (kinds.empty())
        throw std::invalid_argument("A measurement needs at least one estimator");
    m_kinds = std::move(kinds);
    m_rows.assign(m_kinds.size(), {});
    // The estimators are made with the window's tables at the next update.
    m_ordinal = -1;
}

bool Measurement::correctedForWindow(std::size_t e) const
{
    // The ratio kind has no entry of its own in the list, so it counts as corrected, as does an
    // estimator that is missing or not made yet.
    return e >= m_lineEstimators.size() || !m_lineEstimators[e] ||
           m_lineEstimators[e]->correctedForWindow();
}

void Measurement::update(const TFastFourier& fft, int m, int selected)
{
    update(fft, m, selected, {});
}

void Measurement::update(const TFastFourier& fft, int m, int selected,
                         std::span<const double> weightedSamples)
{
    // An index of -1, or one past the names, selects the text for no window.
    const bool named = selected >= 0 && selected < int(fourier::kWindowNames.size());
    m_windowName = named ? fourier::kWindowNames[std::size_t(selected)] : fourier::kNoWindowName;
    // Must come before the rows are filled, since estimate() reads the estimators made here.
    refreshWindow(fft);
    const auto all = testsignal::components(m);
    const SpectrumLines spectrum(fft, weightedSamples);
    for (int c = 0; c < int(all.size()); ++c) {
        // The placing does not depend on the estimator, so it is done once per component and
        // copied into each kind's row.
        const ComponentRow placed = place(fft, all, c);
        for (std::size_t e = 0; e < m_kinds.size(); ++e) {
            ComponentRow& row = m_rows[e][std::size_t(c)];
            row = placed;
            // Set after the copy, which overwrites the whole row.
            row.estimator = m_kinds[e];
            estimate(row, spectrum, e);
        }
    }
}

void Measurement::refreshWindow(const TFastFourier& fft)
{
    const int ordinal = int(fft.WeightingWindow());
    // User windows share one ordinal, so a change among them shows only when the weights are
    // compared.
    const bool user = fft.WeightingWindow() == TFastFourierWgtWin::fwUserDef;
    const std::span<const double> userWindow = fft.UserWindow();
    const bool sameUserWindow = !user || std::equal(userWindow.begin(), userWindow.end(),
                                                    m_userWindow.begin(), m_userWindow.end());
    if (ordinal == m_ordinal && fft.SpectrumSize() == m_size && sameUserWindow)
        return;
    // The key is stored before the tables are built, so a window that fails is not tried again at
    // every update.
    m_ordinal = ordinal;
    m_size = fft.SpectrumSize();
    if (user)
        m_userWindow.assign(userWindow.begin(), userWindow.end());
    else
        m_userWindow.clear();
    std::vector<long double> weights = fft.WindowWeights(fft.WeightingWindow());
    // Emptied before anything can throw, so that no estimator of the previous window survives a
    // failure.
    m_lineEstimators.assign(m_kinds.size(), nullptr);
    try {
        if (m_scope == Scope::estimates) {
            m_estimator = std::make_shared<const ToneEstimator>(
                weights, fourier::windowCoherentGain(weights));
        } else {
            m_figures = fourier::windowFigures(weights);
            m_estimator = std::make_shared<const ToneEstimator>(weights, *m_figures);
        }
    } catch (const std::invalid_argument&) {
        m_figures.reset();
        m_estimator.reset();
        return;
    }
    makeEstimators(std::move(weights), fft.WeightingWindow());
}

void Measurement::makeEstimators(std::vector<long double> weights, TFastFourierWgtWin ordinal)
{
    // The ratio kind works from m_estimator directly, so its entries stay null and no further
    // tables are needed.
    if (std::ranges::all_of(m_kinds, [](EstimatorKind k) { return k == EstimatorKind::ratio; }))
        return;
    const EstimatorWindow window = lineestimator::window(std::move(weights), ordinal, m_estimator);
    for (std::size_t e = 0; e < m_kinds.size(); ++e) {
        if (m_kinds[e] == EstimatorKind::ratio)
            continue;
        // An estimator that cannot be made for these weights leaves its rows
        // unmeasured (estimate() finds it missing).
        try {
            m_lineEstimators[e] = lineestimator::make(m_kinds[e], window);
        } catch (const std::invalid_argument&) {
            m_lineEstimators[e].reset();
        }
    }
}

ComponentRow Measurement::place(const TFastFourier& fft,
                                const std::array<testsignal::Component, 3>& all, int index) const
{
    const int N = fft.SpectrumSize();
    const testsignal::Component& truth = all[std::size_t(index)];
    // Starts as absent with overlapsWith at -1, the value that stays when the overlap is with the
    // component's own mirror.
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
    return row;
}

// Fills in a row that place() left unmeasured. On failure the state stays Unmeasured and only the
// reason changes.
void Measurement::estimate(ComponentRow& row, const SpectrumLines& spectrum, std::size_t e) const
{
    if (row.state != ComponentRow::State::Unmeasured)
        return;
    // Applies to every kind, as m_estimator is missing only when the window's weights were
    // refused.
    if (!m_estimator) {
        row.reason = Unmeasurable::noWindow;
        return;
    }
    if (m_kinds[e] != EstimatorKind::ratio) {
        if (e >= m_lineEstimators.size() || !m_lineEstimators[e]) {
            row.reason = Unmeasurable::noWindow;
            return;
        }
        const LineEstimate estimate = m_lineEstimators[e]->estimate(spectrum, row.trueLine);
        row.reason = estimate.reason;
        if (estimate.valid()) {
            row.state = ComponentRow::State::Estimated;
            row.estimatedLine = estimate.line;
            row.estimatedAmplitude = estimate.amplitude;
        }
        return;
    }
    const ToneEstimator::Estimate estimate = spectrum.toneEstimate(*m_estimator, row.trueLine);
    // Assumed first and cleared only by a valid estimate.
    row.reason = Unmeasurable::noPeak;
    if (estimate.valid) {
        row.state = ComponentRow::State::Estimated;
        row.estimatedLine = estimate.line;
        row.estimatedAmplitude = estimate.amplitude;
        row.reason = Unmeasurable::none;
    }
}
