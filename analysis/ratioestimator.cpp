/*
 * Asks the tone estimator for the tone near a line and reports an invalid answer as noPeak with
 * zeros.
 */
#include "analysis/ratioestimator.h"

LineEstimate RatioEstimator::estimate(const SpectrumLines& spectrum, double nearLine) const
{
    const ToneEstimator::Estimate estimate = m_tone->estimate(spectrum.fft(), nearLine);
    if (!estimate.valid)
        return {Unmeasurable::noPeak, 0, 0};
    return {Unmeasurable::none, estimate.line, estimate.amplitude};
}
