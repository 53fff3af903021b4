/*
 * Compares the known truth of a signal's tones with what one or more estimators read from a single
 * transform. A pass first brings the state that depends on the window up to date, then lists the
 * truths as provisional rows, marks the overlapping ones, and last copies that list for each
 * estimator and fills in the estimates. The test signal's components and a caller's list of tones
 * take the same path and share the cached window state, but keep separate results. A row's state
 * steers the last stage, since a row already marked absent or overlapping gets no estimate.
 */
#include "estimation/measurement.h"

#include "fourier/windownames.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Distance in lines from a component at line to the nearest image of itself:
// the mirror of a real signal's tone at -line and at N - line.
double mirrorGap(double line, int N)
{
    return std::min(2 * line, N - 2 * line);
}

// Marks the rows (each holding its truth, trueLine and the state Absent or
// Unmeasured) that another present row or their own mirror lies within
// Measurement::kOverlapLines of: the first such row by index, then the
// mirror.
void placeRows(std::span<ComponentRow> rows, int N, double overlapLines)
{
    for (std::size_t index = 0; index < rows.size(); ++index) {
        ComponentRow& row = rows[index];
        if (row.state == ComponentRow::State::Absent)
            continue;
        for (std::size_t o = 0; o < rows.size(); ++o) {
            if (o != index && rows[o].state != ComponentRow::State::Absent &&
                std::abs(rows[o].trueLine - row.trueLine) <= overlapLines) {
                row.state = ComponentRow::State::Overlapping;
                row.overlapsWith = int(o);
                break;
            }
        }
        // overlapsWith keeps the -1 set by unplaced() here, which is how a mirror is told from a
        // neighbour.
        if (row.state != ComponentRow::State::Overlapping &&
            mirrorGap(row.trueLine, N) <= overlapLines)
            row.state = ComponentRow::State::Overlapping;
    }
}

// Unmeasured is provisional: estimate() works on rows in that state and leaves the rest alone.
ComponentRow unplaced(const testsignal::Component& truth, double trueLine, bool present)
{
    return {truth, present ? ComponentRow::State::Unmeasured : ComponentRow::State::Absent,
            -1,    trueLine,
            0.0,   0.0};
}

} // namespace

void Measurement::setEstimators(std::vector<EstimatorKind> kinds)
{
    if (kinds.empty())
        throw std::invalid_argument("A measurement needs at least one estimator");
    m_kinds = std::move(kinds);
    // estimateAll() indexes both row tables by estimator, so they must keep one entry per kind.
    m_rows.assign(m_kinds.size(), {});
    m_toneRows.assign(m_kinds.size(), {});
    // The estimators are made with the window's tables at the next update.
    m_ordinal = -1;
}

bool Measurement::correctedForWindow(std::size_t e) const
{
    // The ratio estimator has no entry of its own and so counts as corrected, as does any index
    // before the first update, when the list is empty.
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
    // Must come before estimateAll(), which reads the estimators made here.
    refreshWindow(fft, selected);
    const int N = fft.SpectrumSize();
    std::array<ComponentRow, 3> placed;
    const auto all = testsignal::components(m);
    for (std::size_t c = 0; c < all.size(); ++c)
        placed[c] = unplaced(all[c], all[c].line(N), all[c].present());
    placeRows(placed, N, kOverlapLines);
    const SpectrumLines spectrum(fft, weightedSamples);
    estimateAll(placed, spectrum, m_rows);
}

void Measurement::measureTones(const TFastFourier& fft,
                               std::span<const signalsource::TrueTone> tones, int selected,
                               std::span<const double> weightedSamples)
{
    refreshWindow(fft, selected);
    const int N = fft.SpectrumSize();
    std::vector<ComponentRow> placed;
    placed.reserve(tones.size());
    for (const signalsource::TrueTone& tone : tones) {
        const testsignal::Component truth{testsignal::Waveform::Cosine,
                                          2 * std::numbers::pi * tone.line / N, tone.amplitude};
        placed.push_back(unplaced(truth, tone.line, tone.amplitude != 0));
    }
    placeRows(placed, N, kOverlapLines);
    // The number of tones may differ from call to call, so the rows are sized anew before
    // estimateAll() writes to them by index.
    m_toneRows.assign(m_kinds.size(), std::vector<ComponentRow>(placed.size()));
    const SpectrumLines spectrum(fft, weightedSamples);
    estimateAll(placed, spectrum, m_toneRows);
}

template <typename Rows>
void Measurement::estimateAll(std::span<const ComponentRow> placed, const SpectrumLines& spectrum,
                              Rows& rowsOf) const
{
    for (std::size_t c = 0; c < placed.size(); ++c) {
        for (std::size_t e = 0; e < m_kinds.size(); ++e) {
            ComponentRow& row = rowsOf[e][c];
            row = placed[c];
            row.estimator = m_kinds[e];
            estimate(row, spectrum, e);
        }
    }
}

void Measurement::refreshWindow(const TFastFourier& fft, int selected,
                                std::span<const long double> formedWeights)
{
    const bool named = selected >= 0 && selected < int(fourier::kWindowNames.size());
    // Set ahead of the cache test, because the selected item can change while the weights stay the
    // same.
    m_windowName = named ? fourier::kWindowNames[std::size_t(selected)] : fourier::kNoWindowName;
    const int ordinal = int(fft.WeightingWindow());
    const bool user = fft.WeightingWindow() == TFastFourierWgtWin::fwUserDef;
    const std::span<const double> userWindow = fft.UserWindow();
    // All user windows share one ordinal, so their weights are compared too; this form of
    // std::equal also returns false when the lengths differ.
    const bool sameUserWindow = !user || std::equal(userWindow.begin(), userWindow.end(),
                                                    m_userWindow.begin(), m_userWindow.end());
    if (ordinal == m_ordinal && fft.SpectrumSize() == m_size && sameUserWindow)
        return;
    // The key is stored before the estimators are made, so weights that are refused below are not
    // tried again until the window, the size or the estimator list changes.
    m_ordinal = ordinal;
    m_size = fft.SpectrumSize();
    if (user)
        m_userWindow.assign(userWindow.begin(), userWindow.end());
    else
        m_userWindow.clear();
    // Weights handed in are used only if their count matches m_size, which therefore has to hold
    // the new size by now.
    std::vector<long double> weights =
        formedWeights.size() != std::size_t(m_size)
            ? fft.WindowWeights(fft.WeightingWindow())
            : std::vector<long double>(formedWeights.begin(), formedWeights.end());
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
        // Drops what belonged to the previous window; with m_estimator null, estimate() reports
        // noWindow instead of measuring with stale tables.
        m_figures.reset();
        m_estimator.reset();
        return;
    }
    makeEstimators(std::move(weights), fft.WeightingWindow());
}

void Measurement::makeEstimators(std::vector<long double> weights, TFastFourierWgtWin ordinal)
{
    // The ratio estimator is m_estimator itself, so a list of nothing else needs no further window
    // data.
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

void Measurement::estimate(ComponentRow& row, const SpectrumLines& spectrum, std::size_t e) const
{
    if (row.state != ComponentRow::State::Unmeasured)
        return;
    // Tested before the kind is looked at, so a refused window gives the same reason under every
    // estimator.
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
    // Any invalid result of the ratio estimator is reported as noPeak; a valid one replaces the
    // reason below.
    row.reason = Unmeasurable::noPeak;
    if (estimate.valid) {
        row.state = ComponentRow::State::Estimated;
        row.estimatedLine = estimate.line;
        row.estimatedAmplitude = estimate.amplitude;
        row.reason = Unmeasurable::none;
    }
}
