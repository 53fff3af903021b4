/*
 * Turns settings and tallied errors into the numbers a study reports, without drawing or
 * estimating anything itself. component() fixes a component's truth and its bounds; windows()
 * takes those components together with the tally and lets each error tally summarise itself
 * against its matching bound. The two share no state, so the same settings and tally lead through
 * the same steps.
 */
#include "studies/studysummary.h"

#include "estimation/cramerrao.h"
#include "studies/accuracystudy.h"

#include <algorithm>

namespace studysummary {

StudyComponent component(int index, int harmonic, int noise)
{
    // The index is not checked here: it must lie within the list components() returns.
    const testsignal::Component truth = testsignal::components(harmonic)[std::size_t(index)];
    return {index, truth, truth.line(testsignal::kSamples),
            cramerrao::lineBound(truth, noise, testsignal::kSamples),
            cramerrao::amplitudeBound(truth, noise, testsignal::kSamples)};
}

std::vector<WindowAccuracy> windows(const std::vector<fourier::WindowSpec>& windows,
                                    const std::vector<EstimatorKind>& estimators,
                                    const std::vector<StudyComponent>& components,
                                    const StudyTally& tally)
{
    std::vector<WindowAccuracy> summaries;
    for (std::size_t w = 0; w < windows.size(); ++w)
        for (std::size_t e = 0; e < estimators.size(); ++e) {
            // Must match the row numbering used when the tally was filled: with 3 estimators,
            // window 2 and estimator 1 read row 2 * 3 + 1 = 7.
            const std::size_t r = w * estimators.size() + e;
            WindowAccuracy row{windows[w], fourier::windowSpecText(windows[w]), estimators[e], {}};
            for (std::size_t c = 0; c < components.size(); ++c) {
                const StudyComponent& component = components[c];
                row.components.push_back({component.index, component.truth, component.trueLine,
                                          component.name, tally.misses(r, c),
                                          tally.line(r, c).summary(component.lineBound),
                                          tally.amplitude(r, c).summary(component.amplitudeBound)});
            }
            summaries.push_back(std::move(row));
        }
    return summaries;
}

int drawsIn(ChunkRange chunks, int draws)
{
    const auto drawAt = [draws](int chunk) {
        // Clips at the study's end, since the last chunk may be partly filled. If a chunk held 4
        // draws, chunks 1 and 2 (end 3) of 10 draws would give min(12, 10) - min(4, 10) = 6.
        return std::min(chunk * AccuracyStudy::kChunkDraws, draws);
    };
    return drawAt(chunks.end) - drawAt(chunks.first);
}

} // namespace studysummary
