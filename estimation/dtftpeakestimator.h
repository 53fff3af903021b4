// The maximum of the exact DTFT magnitude of the weighted samples near the
// peak line, |Y(f)|, Y(f) = sum y(n) e^(-2 pi i f n / N), found by Newton's
// method on d|Y|^2/df = 0 with the analytic first and second derivatives,
// started at the ratio estimate and kept within one line of the peak. The
// amplitude is 2 |Y(f)| / sum w(n).
//
// Reference: D. C. Rife and R. R. Boorstyn, "Single-tone parameter
// estimation from discrete-time observations", IEEE Trans. Information
// Theory 20(5), 1974: for the rectangle this is the maximum-likelihood
// estimate of a lone complex tone (of a real one far from DC and Nyquist,
// where its mirror's sidelobe biases it by ~1/(pi^2 N f) line).
//
// Precision: Newton stops after a step below 1e-6 line, which leaves the
// maximum about that step squared away, well inside 1e-9 line, or after a
// step whose error |F'''/(2F'')| step^2 (F = |Y|^2, F''' the secant of the
// last two passes' F'') is below 1e-10 line, which saves a pass only to
// verify; on a lone noise-free real tone at
// line 100 of 2048 the mirror's sidelobe moves that maximum by up to 2e-3 line under the rectangle,
// 5e-4 under Hamming, 2e-5 under kaiser:8.6 (measured, the test's table). A flat top's kernel is
// flat to 1e-5 over its top, so there the tiny mirror moves the maximum by up to 0.4 line: this
// estimator is no use with flat tops. Each Newton step is one pass over the N samples. Not
// measurable: the peak within one line of DC or Nyquist, or no maximum within one line of it.
#pragma once

#include "estimation/lineestimator.h"

class DtftPeakEstimator : public LineEstimator
{
public:
    explicit DtftPeakEstimator(const EstimatorWindow& window);

    EstimatorKind kind() const override { return EstimatorKind::dtftPeak; }
    LineEstimate estimate(const SpectrumLines& spectrum, double nearLine) const override;

private:
    std::shared_ptr<const ToneEstimator> m_tone;
    int m_halfWidth = 1;
    double m_weightSum = 0;
};
