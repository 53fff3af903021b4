// One worker's share of an accuracy study: its own engine, one Measurement
// per window (so each keeps its window's figures and response table across
// draws) and the samples of the draw in hand. Not shared between threads.
#pragma once

#include "estimation/measurement.h"
#include "fourier/fastfourier.h"
#include "studies/studyplan.h"
#include "studies/studytally.h"

#include <vector>

class StudyDrawer
{
public:
    // plan must outlive the drawer.
    explicit StudyDrawer(const StudyPlan& plan);

    // Synthesises draw d once (of the tone list: DrawKey{seed, d}), then for
    // each window weights, transforms and measures it exactly as the
    // measurement panel does, and tallies every component's errors. Floating-point faults raise
    // FloatingPointError or EVornFourierError.
    void draw(std::uint64_t d, StudyTally& tally);

    // The two steps of draw(), for a caller that reads the measurements:
    // the samples of draw d, then their measurement under window w (an
    // index into the plan's windows).
    void synthesise(std::uint64_t d);
    const Measurement& measure(std::size_t w);

    const std::vector<Measurement>& measurements() const { return m_measurements; }
    // The samples of the last draw, 1 .. N at 0 .. N-1 (of a tone list: 0 ..
    // N-1).
    const std::vector<double>& samples() const { return m_samples; }

private:
    void tally(std::size_t w, StudyTally& tally) const;

    const StudyPlan& m_plan;
    TFastFourier m_fft;
    std::vector<Measurement> m_measurements;
    std::vector<double> m_samples;
    // The samples of the last draw as the last window weighted them.
    std::vector<double> m_weighted;
};
