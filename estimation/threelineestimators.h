// Four estimators from the three complex lines around the peak,
// X(k-1), X(k), X(k+1) (lineestimator.h's convention), each giving the tone's
// offset d from the peak line k; the amplitude is then corrected by the
// window's response at d, as the ratio estimator corrects it. None reads a
// line beyond k +- 1, so each costs a few divisions.
//
// References, and the precision each reaches on a lone noise-free real tone
// at line 100 + 0 .. 0.5 of 2048, measured (the test's table holds these
// bounds; a real tone's mirror adds its sidelobe to the three lines):
//
// quinn2     B. G. Quinn, "Estimation of frequency, amplitude, and phase from
//            the DFT of a time series", IEEE Trans. Signal Processing 45(3),
//            1997: a1 = Re(X(k-1)/X(k)), a2 = Re(X(k+1)/X(k)),
//            d1 = a1/(1-a1), d2 = -a2/(1-a2),
//            d = (d1+d2)/2 + tau(d2^2) - tau(d1^2),
//            tau(x) = ln(3x^2+6x+1)/4 - sqrt(6)/24 ln((x+1-sqrt(2/3))/(x+1+sqrt(2/3))).
//            Derived for the rectangle, exact there for a complex tone as N
//            grows; here 2e-3 line, the mirror's. Other windows: as
//            published, biased.
// candan     C. Candan, "Analysis and further improvement of fine resolution
//            frequency estimation method from three DFT samples", IEEE Signal
//            Processing Letters 20(9), 2013: d = (N/pi) atan(tan(pi/N) Re r),
//            r = (X(k-1)-X(k+1))/(2X(k)-X(k-1)-X(k+1)); without noise exact
//            for a complex tone under the rectangle; here 1e-5 line. Other
//            windows: as published, biased.
// jacobsen   E. Jacobsen and P. Kootsookos, "Fast, accurate frequency
//            estimators", IEEE Signal Processing Magazine 24(3), 2007:
//            d = Q Re r with r as above, Q = 1 for the rectangle and the
//            paper's window correction for the windows its table treats
//            (Hann, Hamming, Blackman, Blackman-Harris). The factor is taken
//            from the applied window's own kernel in the limit of small
//            offsets, which is what the paper's factors are fitted to, so it
//            matches the engine's exact weights. For every other window Q = 1
//            and the estimator says it is uncorrected (correctedForWindow()).
//            Here: rectangle 1e-5 line, Hann 1e-8 (its factor 2 is exact),
//            Hamming 4e-3, Blackman 3e-3, Blackman-Harris 2e-3.
// parabolic  a parabola through ln|X| of the three lines: d = (l(k-1) -
//            l(k+1)) / (2 (l(k-1) - 2 l(k) + l(k+1))). S. Grandke,
//            "Interpolation algorithms for discrete Fourier transforms of
//            weighted signals", IEEE Trans. Instrum. Meas. 32(2), 1983;
//            M. Gasior and J. L. Gonzalez, "Improving FFT frequency
//            measurement resolution by parabolic and Gaussian spectrum
//            interpolation", AIP Conf. Proc. 732, 2004. Exact only for a
//            Gaussian kernel; for others its bias is the window's: here
//            Gauss 4e-3 line, Hann 0.02, the rectangle and hft95 0.2.
//
// Not measurable: a zero line the formula divides by or takes the logarithm
// of, a lobe of the window's half-width around k reaching DC or Nyquist, a
// formula without a real answer (three lines of no lone tone) or an offset
// beyond one line.
#pragma once

#include "estimation/lineestimator.h"

#include <array>
#include <complex>

namespace threeline {

// The offsets above from the three lines (left, centre, right) of an N-point
// spectrum; NaN where a formula divides by zero.
double quinn2(const std::array<std::complex<double>, 3>& x);
double candan(const std::array<std::complex<double>, 3>& x, int n);
double jacobsen(const std::array<std::complex<double>, 3>& x, double correction);
double parabolic(const std::array<std::complex<double>, 3>& x);

// Jacobsen's factor Q for the window of weights (the rectangle's 1 where the
// paper has none for ordinal), and whether the paper treats that window.
struct JacobsenCorrection
{
    double factor;
    bool published;
};
JacobsenCorrection jacobsenCorrection(std::span<const long double> weights,
                                      TFastFourierWgtWin ordinal);

} // namespace threeline

class ThreeLineEstimator : public LineEstimator
{
public:
    // kind is one of quinn2, candan, jacobsen, parabolic (std::invalid_argument
    // otherwise).
    ThreeLineEstimator(EstimatorKind kind, const EstimatorWindow& window);

    EstimatorKind kind() const override { return m_kind; }
    bool correctedForWindow() const override { return m_corrected; }
    LineEstimate estimate(const SpectrumLines& spectrum, double nearLine) const override;

private:
    double offset(const std::array<std::complex<double>, 3>& x, int n) const;

    EstimatorKind m_kind;
    std::shared_ptr<const ToneEstimator> m_tone;
    int m_halfWidth = 1;
    double m_correction = 1;
    bool m_corrected = true;
};
