/*
 * Passes the reading on to ToneEstimator and reports its one failure flag as noPeak with zero
 * figures.
 */
#include "estimation/ratioestimator.h"

LineEstimate RatioEstimator::estimate(const SpectrumLines& spectrum, double nearLine) const
{
    const ToneEstimator::Estimate estimate = spectrum.toneEstimate(*m_tone, nearLine);
    if (!estimate.valid)
        return {Unmeasurable::noPeak, 0, 0};
    return {Unmeasurable::none, estimate.line, estimate.amplitude};
}
