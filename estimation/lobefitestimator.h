// A least-squares fit of the window's own kernel to the complex lines of the
// whole main lobe around the peak: X(k) = a W(k - f) + conj(a) W(k + f) for
// the lines k = p - h .. p + h (p the peak line, h the lobe's half-width in
// lines), at a free frequency f and a free complex amplitude a, the second
// term being the real tone's mirror image. The amplitude is 2 |a|.
//
// Weighting: the lines of windowed white noise are correlated, with
// covariance proportional to V(k - l) = sum w(n)^2 e^(-2 pi i (k - l) n / N);
// the default fit weights the residuals by the inverse of that covariance
// (generalised least squares, the maximum-likelihood fit of the lobe in
// Gaussian noise). Plain least squares (all lines alike) is kept for
// comparison: at 0 dB it is several times worse on the flat tops. A window
// whose lines' covariance is singular to rounding (almost all of its weights
// zero) is fitted by plain least squares.
//
// Method: for a given f the amplitude is linear (two real unknowns); f is
// found by Gauss-Newton on the variable-projection residual (Kaufman's
// Jacobian: the kernel's motion less what the amplitude takes up), started
// at the ratio estimate and kept within one line of the peak, until its step
// is below 1e-11 line: a handful of steps. W and dW/df near the lobe come from a table of the
// kernel and its derivative (1/128 line apart, cubic Hermite between), made
// once per window and kept whitened at the fit's lines; the mirror's few
// values are summed directly, once per estimate at the start frequency (they change by far less
// than the noise over the fit's few hundredths of a line), all in one pass over the window folded
// about its centre (lineestimator::kernelRun). Where the window is a short sum of
// cosines (its N-point spectrum has a few lines, as the bench's formula windows and the flat tops
// do) the mirror comes from those lines and the Dirichlet kernel instead, exactly, at a few
// trigonometric calls for all the fit's lines.
//
// Reference: the fit of the window's spectrum to the lobe's lines as in
// least-squares spectral line fitting (e.g. T. Grandke 1983's discussion of
// multi-line interpolation; the maximum-likelihood frequency estimators of
// Rife & Boorstyn 1974 for the rectangle, of which this is the windowed,
// lobe-restricted form). Precision on a lone noise-free real tone at line
// 100 of 2048, measured (the test's table): rectangle 5e-6 line, Hamming
// 1e-6, hft95 1e-5, kaiser:8.6 2e-9, the table's interpolation and the
// mirror held at the start frequency. In noise at 0 dB it comes within 30 %
// of the Cramér–Rao bound under every window, flat tops included.
//
// Not measurable: lobe lines at DC or Nyquist, lines all zero, no fit within
// one line of the peak.
#pragma once

#include "estimation/lineestimator.h"

#include <complex>
#include <vector>

class LobeFitEstimator : public LineEstimator
{
public:
    enum class Weighting { covariance, plain };

    LobeFitEstimator(const EstimatorWindow& window, Weighting weighting = Weighting::covariance);

    EstimatorKind kind() const override { return EstimatorKind::lobeFit; }
    LineEstimate estimate(const SpectrumLines& spectrum, double nearLine) const override;

private:
    struct KernelPoint
    {
        std::complex<double> value;
        // dW/dd.
        std::complex<double> slope;
    };
    // W(d) far from the lobe from the window's lines, where it has few.
    std::complex<double> farKernel(double d) const;
    void makeFarTerms();
    // The mirror's kernel at the fit's lines, out[i] = W(d0 + i).
    void mirrorKernel(double d0, std::vector<std::complex<double>>& out) const;
    // v and w (of 2h+1 lines each) times m_whitening.
    void whiten(std::vector<std::complex<double>>& v, std::vector<std::complex<double>>& w) const;
    // m_table from the folded weights.
    void makeTable();
    void makeLobeNodes();
    // The whitened kernel and its slope at the fit's lines, the first d
    // lines from f.
    void lobeKernel(double d, std::vector<std::complex<double>>& values,
                    std::vector<std::complex<double>>& slopes) const;

    std::shared_ptr<const ToneEstimator> m_tone;
    std::vector<double> m_weights;
    int m_halfWidth = 1;
    // The table covers -m_reach .. m_reach lines.
    double m_reach = 2;
    std::vector<KernelPoint> m_table;
    // The window's own N-point spectrum at lines -m .. m, when those are all
    // it has (to rounding); empty otherwise.
    std::vector<std::complex<double>> m_lines;
    // Per line m of m_lines: (-1)^m m_lines[m] e^(i pi m (N-1)/N), and
    // cos and sin of pi m / N.
    struct FarTerm
    {
        std::complex<double> line;
        double cosine;
        double sine;
    };
    std::vector<FarTerm> m_farTerms;
    // The weights folded for lineestimator::kernelRun: the table, and the
    // mirror where m_lines is empty.
    lineestimator::FoldedKernel m_folded;
    // The inverse of the Cholesky factor of the lines' covariance, lower
    // triangular, row-major, (2h+1)^2; empty for plain least squares.
    std::vector<std::complex<double>> m_whitening;
    // The lobe's kernel at the fit's 2h+1 lines, whitened, for every table
    // node a fit can start its interpolation at: node j holds the whitened
    // table values at j, j + kEntriesPerLine, ..., then their slopes.
    // Whitening is linear, so the whitened kernel between nodes is the
    // Hermite blend of these, and a Gauss-Newton step costs no whitening.
    std::vector<std::complex<double>> m_lobeNodes;
};
