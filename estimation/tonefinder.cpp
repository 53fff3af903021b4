#include "estimation/tonefinder.h"

#include "fourier/windowfigures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Peaks looked at beyond the tones kept: a peak refused (its estimate
// invalid or a repeat) is not looked at again, and past these only ever
// smaller remains of what was found are left.
constexpr std::size_t kExtraCandidates = 48;
// The far side lobes are sampled this many times per line; a lobe's top
// lies at most 1/8 line from a sample, which for any window's lobe is
// within the 1 dB added to it.
constexpr int kFarPointsPerLine = 4;
constexpr double kFarMargin = 1.1220184543019633; // 1 dB

// The largest |W(d)| / |W(0)| for |d| > reach lines, from a zero-padded
// transform of the weights on an engine (no weighting of its own).
double farResponse(std::span<const long double> weights, int reach)
{
    const int N = int(weights.size());
    if (2 * reach >= N)
        return 0;
    TFastFourier fft;
    fft.SetSpectrumSize(N * kFarPointsPerLine);
    fft.SetWeightingWindow(TFastFourierWgtWin::fwRectangle);
    for (int n = 0; n < N; ++n)
        fft.SetSampleReal(n + 1, double(weights[std::size_t(n)]));
    fft.RunForward();
    // Line 0 reads |W(0)|, every other line twice |W| (the real input's
    // mirror adds in).
    const double atZero = 2 * fft.MagnitudeAt(0);
    double largest = 0;
    for (int k = reach * kFarPointsPerLine; k <= N * kFarPointsPerLine / 2; ++k)
        largest = std::max(largest, fft.MagnitudeAt(k));
    return atZero > 0 ? largest / atZero * kFarMargin : 0;
}

// Windows of at least this many weights have the responses about a tone
// worked out as one transform (TurnedResponse): each extended sum costs a
// step per weight, and a long average's tones are found while the user
// waits for them.
constexpr std::size_t kTurnedResponseWeights = 8192;

} // namespace

ToneFinder::ToneFinder(std::span<const long double> weights, double coherentGain)
    : m_weights(weights.begin(), weights.end()),
      m_turned(weights.size() >= kTurnedResponseWeights ? std::make_unique<TurnedResponse>(weights)
                                                        : nullptr),
      m_farResponse(farResponse(weights, kReach)), m_estimator(weights, coherentGain)
{
    m_engine.SetSpectrumSize(int(weights.size()));
}

void ToneFinder::loadSpectrum(std::span<const double> magnitudes) const
{
    // MagnitudeAt(k) is |X(k) + conj X(N-k)| / N: a real part of magnitude * N
    // at point k + 1 alone reads back as magnitude exactly (N a power of two).
    const int N = m_engine.SpectrumSize();
    for (int p = 1; p <= N; ++p)
        m_engine.SetSampleReal(p, 0.0);
    m_engine.ClearImaginaryParts();
    for (int k = 1; k < N / 2 && std::size_t(k) < magnitudes.size(); ++k)
        m_engine.SetSampleReal(k + 1, magnitudes[std::size_t(k)] * N);
}

double ToneFinder::noiseThreshold(std::span<const double> magnitudes) const
{
    std::vector<double> power;
    for (std::size_t k = 1; k + 1 < magnitudes.size(); ++k)
        power.push_back(magnitudes[k] * magnitudes[k]);
    if (power.empty())
        return 0;
    const auto middle = power.begin() + std::ptrdiff_t(power.size() / 2);
    std::nth_element(power.begin(), middle, power.end());
    const double mean = *middle / std::numbers::ln2;
    return mean * std::log(100.0 * double(power.size()));
}

void ToneFinder::addLeakage(const FoundTone& tone, std::span<double> leakage) const
{
    // A real tone at line l has its image at -l (and so at N - l): both leak.
    const double peak = tone.amplitude * m_estimator.coherentGain();
    const int last = int(leakage.size()) - 1;
    const double N = double(m_weights.size());
    const long long L = std::llround(tone.line);
    std::vector<double> offsets;
    std::vector<int> lines;
    // Line k's offset as a whole number of lines from L - tone.line:
    // W(k - l) = W((k - L) + g) with g = L - l; at the images, |W(k + l)| =
    // |W(-(k + L) + g)|, and W repeats every N lines.
    std::vector<long long> shifts;
    const std::array<double, 3> sites{tone.line, -tone.line, N - tone.line};
    for (std::size_t s = 0; s < sites.size(); ++s) {
        const int nearest = int(std::lround(sites[s]));
        for (int k = std::max(0, nearest - kReach); k <= std::min(last, nearest + kReach); ++k) {
            offsets.push_back(k - sites[s]);
            lines.push_back(k);
            shifts.push_back(s == 0 ? k - L : -(k + L));
        }
    }
    std::vector<double> responses(offsets.size());
    if (m_turned) {
        m_turned->turn(double(L) - tone.line);
        for (std::size_t i = 0; i < shifts.size(); ++i)
            responses[i] = m_turned->at(shifts[i]);
    } else {
        fourier::windowResponses(m_weights, offsets, responses);
    }
    // Beyond kReach, both the tone and its image leak at most the far lobe;
    // within it, the exact response replaces that bound.
    std::vector<double> added(leakage.size(), 2 * peak * m_farResponse);
    for (std::size_t i = 0; i < lines.size(); ++i)
        added[std::size_t(lines[i])] += peak * (responses[i] - m_farResponse);
    for (std::size_t k = 0; k < leakage.size(); ++k)
        leakage[k] += added[k];
}

std::vector<FoundTone> ToneFinder::find(std::span<const double> magnitudes, double floor) const
{
    const double threshold = noiseThreshold(magnitudes);
    const std::size_t lines = magnitudes.size();
    std::vector<double> leakage(lines, 0.0);
    std::vector<double> left(magnitudes.begin(), magnitudes.end());
    std::vector<bool> looked(lines, false);
    std::vector<FoundTone> found;
    const auto takeOff = [&](const FoundTone& component) {
        addLeakage(component, leakage);
        for (std::size_t k = 0; k < lines; ++k)
            left[k] = std::max(0.0, magnitudes[k] - leakage[k]);
    };
    for (std::size_t attempt = 0;
         attempt < kMaxTones + kExtraCandidates && found.size() < kMaxTones; ++attempt) {
        // DC is a component of its own, taken in its turn among the peaks:
        // its lobe about line 0 leaks into the first lines as a tone's does,
        // and once taken off no side of it is found as a tone. Line k reads
        // a lobe and its image, line 0 the offset once, where both coincide:
        // on line k's scale the offset's lobe tops at twice line 0, which
        // is what it is weighed at against the tones. It needs no peak of
        // its own: a flat top's lobe reads about as high at line 1 as there.
        std::optional<std::size_t> best;
        double bestLevel = 0;
        if (!looked[0] && lines > 2 && left[0] * left[0] > threshold &&
            magnitudes[0] > 2 * leakage[0]) {
            best = 0;
            bestLevel = 2 * left[0];
        }
        for (std::size_t k = 1; k + 2 < lines; ++k) {
            const double m = left[k];
            const bool peak = m > left[k - 1] && m >= left[k + 1];
            if (peak && !looked[k] && m * m > threshold && magnitudes[k] > 2 * leakage[k] &&
                (!best || m > bestLevel)) {
                best = k;
                bestLevel = m;
            }
        }
        if (!best)
            break;
        looked[*best] = true;
        if (*best == 0) {
            // Line 0 reads the offset times the coherent gain; as a tone at
            // line 0 its image coincides with it, so its amplitude there is
            // the offset itself.
            takeOff({0.0, left[0] / m_estimator.coherentGain()});
            continue;
        }
        loadSpectrum(left);
        const ToneEstimator::Estimate e = m_estimator.estimate(m_engine, double(*best));
        const bool repeated = std::ranges::any_of(
            found, [&](const FoundTone& t) { return std::abs(t.line - e.line) <= 0.5; });
        if (!e.valid || repeated || !(e.amplitude > floor))
            continue;
        found.push_back({e.line, e.amplitude});
        takeOff(found.back());
    }
    return found;
}
