/*
 * Converts the tones a ToneFinder returns into hertz and dBFS, keeping their order, and pairs
 * known tones with reported ones. One found() makes a finder for a single call and passes it to
 * the other, which reuses the caller's. match() works on lines alone and needs neither.
 */
#include "estimation/toneslist.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace toneslist {

std::unique_ptr<ToneFinder> finderFor(const SpectrumAverage& average)
{
    return std::make_unique<ToneFinder>(average.weights(), average.coherentGain());
}

std::vector<ReportedTone> found(const SpectrumAverage& average, double sampleRate, double fullScale,
                                double formatFloor)
{
    // The temporary finder lives until this full expression ends, so the reference stays valid
    // throughout the call.
    return found(*finderFor(average), average, sampleRate, fullScale, formatFloor);
}

std::vector<ReportedTone> found(const ToneFinder& finder, const SpectrumAverage& average,
                                double sampleRate, double fullScale, double formatFloor)
{
    std::vector<ReportedTone> tones;
    for (const FoundTone& tone : finder.find(average.magnitudes(), formatFloor))
        tones.push_back({tone.line, tone.line * sampleRate / average.size(), tone.amplitude,
                         signalsource::levelDbfs(tone.amplitude, fullScale)});
    return tones;
}

std::vector<std::optional<std::size_t>> match(std::span<const signalsource::TrueTone> truth,
                                              std::span<const ReportedTone> found)
{
    std::vector<std::size_t> order(truth.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices leaves truth untouched; stability lets equal amplitudes choose in truth's
    // order.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        return truth[a].amplitude > truth[b].amplitude;
    });
    std::vector<std::optional<std::size_t>> matched(truth.size());
    std::vector<bool> taken(found.size(), false);
    for (std::size_t t : order) {
        // Starting at the limit with <= accepts a tone exactly kMatchLines away; equal distances
        // go to the later one.
        double nearest = kMatchLines;
        for (std::size_t f = 0; f < found.size(); ++f) {
            const double distance = std::abs(found[f].line - truth[t].line);
            if (!taken[f] && distance <= nearest) {
                nearest = distance;
                matched[t] = f;
            }
        }
        // Marked only after the scan, since a nearer tone may replace an earlier candidate. For
        // truths at 10.0 (amplitude 1) and 10.8 (0.5) and one found at 10.6, the first takes it
        // and the second stays empty.
        if (matched[t])
            taken[*matched[t]] = true;
    }
    return matched;
}

} // namespace toneslist
