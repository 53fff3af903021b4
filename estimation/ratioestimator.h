// The bench's own estimator, the default everywhere: the ratio of the peak
// line to its larger neighbour, matched to the applied window's response
// (ToneEstimator), bit for bit as the measurement panel has always shown it.
//
// Reference: the interpolated-DFT idea of Rife & Vincent (1970) and Grandke
// (1983), with the window's exact response tabled instead of a closed form.
// Precision on a lone noise-free tone: ToneEstimator's, 1e-5 line.
#pragma once

#include "estimation/lineestimator.h"

class RatioEstimator : public LineEstimator
{
public:
    explicit RatioEstimator(const EstimatorWindow& window) : m_tone(window.tone) {}

    EstimatorKind kind() const override { return EstimatorKind::ratio; }
    LineEstimate estimate(const SpectrumLines& spectrum, double nearLine) const override;

private:
    std::shared_ptr<const ToneEstimator> m_tone;
};
