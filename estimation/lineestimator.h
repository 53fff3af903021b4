// The one interface of the bench's single-tone estimators: each reads the
// lines of one transform (SpectrumLines, built once per transform and shared
// by every estimator that reads it) and answers the tone nearest a line, or
// why it cannot. What an estimator needs of its window (a response table, a
// kernel table, the noise covariance of its lines) is worked out once, when
// it is made for the window, and never changes after: one estimator may be
// shared by any number of threads.
//
// Conventions: X(k) = sum_{n=0}^{N-1} y(n) e^(-2 pi i k n / N), y the
// weighted samples (points 1 .. N as n = 0 .. N-1): the published estimators'
// sign, the conjugate of what the engine holds for real samples. A tone
// A cos(2 pi f n / N + phi) reads as a = A e^(i phi) / 2 times the window's
// kernel W(k - f) = sum w(n) e^(-2 pi i (k - f) n / N), plus its mirror
// conj(a) W(k + f). Lines are fractional lines of the N-point spectrum;
// amplitudes are on the scale of the signal, as ToneEstimator gives them.
#pragma once

#include "estimation/estimatorkind.h"
#include "estimation/toneestimator.h"
#include "fourier/fastfourier.h"

#include <array>
#include <complex>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The lines of fft's current transform as the estimators read them. Holds a
// reference to fft, which must outlive it and not change meanwhile. A caller
// that weighted the samples itself hands them over (they must be the ones
// transformed, and outlive it); otherwise they are recovered from the lines
// once, on first request, by an extended-precision inverse transform that
// costs about as much as the estimators that read them.
class SpectrumLines
{
public:
    explicit SpectrumLines(const TFastFourier& fft);
    SpectrumLines(const TFastFourier& fft, std::span<const double> weightedSamples);

    const TFastFourier& fft() const { return m_fft; }
    int size() const { return m_fft.SpectrumSize(); }
    // X(k) for 0 <= k < N, in the sign convention above.
    std::complex<double> line(int k) const;
    // The weighted real samples y(0 .. N-1) whose transform the lines are
    // (an inverse transform; exact to rounding).
    std::span<const double> weightedSamples() const;
    // tone's estimate near nearLine (ToneEstimator::estimate on these lines),
    // kept for the last tone and line asked: the ratio row and the estimators
    // that start from it ask for the same one in turn.
    ToneEstimator::Estimate toneEstimate(const ToneEstimator& tone, double nearLine) const;
    // lineestimator::peakLine(fft(), nearLine), kept for the last line asked
    // with its magnitude: every estimator of a tone starts from that peak.
    std::optional<int> peakLine(double nearLine) const;
    // fft().MagnitudeAt(k), the kept peak's without asking the engine again.
    double magnitude(int k) const;

private:
    const TFastFourier& m_fft;
    std::span<const double> m_given;
    mutable std::vector<double> m_samples;
    mutable const ToneEstimator* m_lastTone = nullptr;
    mutable double m_lastLine = 0;
    mutable ToneEstimator::Estimate m_lastEstimate{};
    mutable bool m_peakKept = false;
    mutable double m_peakNear = 0;
    mutable std::optional<int> m_peak;
    mutable double m_peakMagnitude = 0;
};

struct LineEstimate
{
    // Unmeasurable::none when line and amplitude hold an estimate.
    Unmeasurable reason = Unmeasurable::noPeak;
    double line = 0;
    double amplitude = 0;

    bool valid() const { return reason == Unmeasurable::none; }
};

class LineEstimator
{
public:
    virtual ~LineEstimator() = default;
    virtual EstimatorKind kind() const = 0;
    // False where the estimator's published form has no correction for this
    // window and is applied as published for the rectangle (jacobsen).
    virtual bool correctedForWindow() const { return true; }
    // The tone nearest nearLine (as ToneEstimator::estimate picks its peak).
    virtual LineEstimate estimate(const SpectrumLines& spectrum, double nearLine) const = 0;
};

// What every estimator of one window shares: its weights as the engine
// applies them, which bench window it is (fwUserDef for a designed one), the
// ratio estimator's response table, which also corrects amplitudes, and the
// half-width of the kernel's main lobe in whole lines: a tone's lobe that
// reaches DC or Nyquist is not measured (the ratio estimator excepted, which
// keeps its own rule).
struct EstimatorWindow
{
    std::vector<long double> weights;
    TFastFourierWgtWin ordinal = TFastFourierWgtWin::fwRectangle;
    std::shared_ptr<const ToneEstimator> tone;
    int lobeHalfWidth = 1;
};

namespace lineestimator {

// The shared data of the window with these weights (as
// TFastFourier::WindowWeights gives them) and ordinal, around tone, the
// ratio estimator of the same weights.
EstimatorWindow window(std::vector<long double> weights, TFastFourierWgtWin ordinal,
                       std::shared_ptr<const ToneEstimator> tone);

// sum y(n) n^k e^(-2 pi i f n / N) over the N = y.size() values, for
// k = 0 .. order - 1 (order 1 .. 3; the rest zero): the DTFT of y at line f
// and what its derivatives in f are made of.
std::array<std::complex<double>, 3> dtftSums(std::span<const double> y, double f, int order);

// The same three sums about the centre c = (N - 1) / 2: sum y(n) x^k
// e^(-2 pi i f x / N), x = n - c, k = 0 .. 2. They differ from dtftSums' by
// the factor e^(-2 pi i f c / N) and a binomial mix, and |Y|^2 and its
// derivatives in f read alike from either. Each pair (n, N-1-n) shares one
// phase (x and -x), so a pass costs about two thirds of dtftSums'.
std::array<std::complex<double>, 3> centredSums(std::span<const double> y, double f);

// The kernel W(d) of weights (the convention above) and its derivative in d,
// summed directly over the weights.
std::pair<std::complex<double>, std::complex<double>> kernel(std::span<const double> weights,
                                                             double d);

// A window's weights folded about their centre c = (N - 1) / 2 for
// kernelRun: per pair (n, N-1-n), n < N/2, the sum and the difference of
// their weights, the same times n - c (for the slope), and
// e^(-2 pi i (n - c) / N), the turn of the pair's phase from one line to the
// next; the middle weight of an odd N. Worked out once per window.
struct FoldedKernel
{
    std::vector<double> even;
    std::vector<double> odd;
    std::vector<double> evenMoment;
    std::vector<double> oddMoment;
    std::vector<double> turnRe;
    std::vector<double> turnIm;
    double middle = 0;
    std::size_t size = 0;
};
FoldedKernel foldKernel(std::span<const double> weights);

// The kernel at a run of lines a whole line apart, out[r] = W(d0 + r), and
// where slopes is not empty (it has out's size) its derivative dW/dd there,
// in passes over the N/2 pairs (up to four lines a pass) and no
// trigonometry per sample: O(N) per line like kernel(), at about a fifth of
// its cost. Exact to a few
// tens of roundings relative to sum |w| (sum |w| N for the slope), whatever
// the window (the fold needs no symmetry).
void kernelRun(const FoldedKernel& folded, double d0, std::span<std::complex<double>> out,
               std::span<std::complex<double>> slopes = {});

// The peak line for nearLine (peakLine), or why there is none: no peak, or
// a lobe of halfWidth lines either side of it that reaches DC or Nyquist.
std::optional<int> lobePeak(const SpectrumLines& spectrum, double nearLine, int halfWidth,
                            Unmeasurable& why);

// The estimator of kind for window (whose tone must be set).
std::shared_ptr<const LineEstimator> make(EstimatorKind kind, const EstimatorWindow& window);

// The peak line ToneEstimator::estimate starts from: the largest of the lines
// within one of nearLine (1 .. N/2-1); empty when none is above zero.
std::optional<int> peakLine(const TFastFourier& fft, double nearLine);

// The amplitude of a tone offset lines from its peak line, as ToneEstimator
// corrects it: the peak's magnitude over the coherent gain and the response.
LineEstimate corrected(const SpectrumLines& spectrum, const ToneEstimator& tone, int peak,
                       double offset);

} // namespace lineestimator
