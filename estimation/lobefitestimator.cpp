#include "estimation/lobefitestimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

constexpr int kKernelEntriesPerLine = 128;
constexpr int kFitSteps = 50;
constexpr double kStepTolerance = 1e-11;
constexpr double kFitMaxStep = 0.25;
constexpr double kMinFreeMotion = 1e-6;
// A window whose spectrum has no more lines than these either side of DC is
// a short cosine sum (the flat tops have at most five).
constexpr int kMaxWindowLines = 8;

using Complex = std::complex<double>;

// The inverse of the lower Cholesky factor of the Hermitian matrix c (m x m,
// row-major); throws std::invalid_argument if c is not positive definite.
std::vector<Complex> inverseCholesky(const std::vector<Complex>& c, int m)
{
    std::vector<Complex> l(c.size());
    const auto at = [m](int i, int j) { return std::size_t(i * m + j); };
    for (int j = 0; j < m; ++j) {
        double diagonal = c[at(j, j)].real();
        for (int k = 0; k < j; ++k)
            diagonal -= std::norm(l[at(j, k)]);
        if (!(diagonal > 0))
            throw std::invalid_argument("the lobe's lines have no noise covariance to weight by");
        l[at(j, j)] = std::sqrt(diagonal);
        for (int i = j + 1; i < m; ++i) {
            Complex sum = c[at(i, j)];
            for (int k = 0; k < j; ++k)
                sum -= l[at(i, k)] * std::conj(l[at(j, k)]);
            l[at(i, j)] = sum / l[at(j, j)].real();
        }
    }
    std::vector<Complex> inverse(c.size());
    for (int column = 0; column < m; ++column)
        for (int i = column; i < m; ++i) {
            Complex sum = i == column ? 1.0 : 0.0;
            for (int k = column; k < i; ++k)
                sum -= l[at(i, k)] * inverse[at(k, column)];
            inverse[at(i, column)] = sum / l[at(i, i)].real();
        }
    return inverse;
}

double dot(const std::vector<Complex>& a, const std::vector<Complex>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += a[i].real() * b[i].real() + a[i].imag() * b[i].imag();
    return sum;
}

} // namespace

LobeFitEstimator::LobeFitEstimator(const EstimatorWindow& window, Weighting weighting)
    : m_tone(window.tone), m_weights(window.weights.begin(), window.weights.end())
{
    m_halfWidth = window.lobeHalfWidth;
    m_reach = m_halfWidth + 1;
    // Every kernel value below comes in runs a whole line apart: a pass per
    // line over the folded weights, no trigonometry per sample.
    m_folded = lineestimator::foldKernel(m_weights);
    std::vector<Complex> lines(2 * kMaxWindowLines + 1);
    lineestimator::kernelRun(m_folded, -kMaxWindowLines, lines);
    m_lines = lines;
    makeFarTerms();
    // Kept only if the lines give the kernel where it is smallest, far out.
    for (const double probe : {m_weights.size() / 4 + 0.37, m_weights.size() / 3 + 0.81}) {
        Complex direct;
        lineestimator::kernelRun(m_folded, probe, {&direct, 1});
        if (std::abs(farKernel(probe) - direct) > 1e-13 * std::abs(lines[kMaxWindowLines]))
            m_lines.clear();
    }
    if (m_lines.empty())
        m_farTerms.clear();
    makeTable();
    if (weighting == Weighting::plain) {
        makeLobeNodes();
        return;
    }
    const int m = 2 * m_halfWidth + 1;
    std::vector<double> squares(m_weights.size());
    for (std::size_t i = 0; i < squares.size(); ++i)
        squares[i] = m_weights[i] * m_weights[i];
    // The covariance of lines i and j is V(i - j): one run of the 2m - 1 lags.
    std::vector<Complex> lags(std::size_t(2 * m - 1));
    lineestimator::kernelRun(lineestimator::foldKernel(squares), 1 - m, lags);
    std::vector<Complex> covariance(std::size_t(m * m));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            covariance[std::size_t(i * m + j)] = lags[std::size_t(i - j + m - 1)];
    // A window almost all zero (a Kaiser or Gaussian at the end of its range)
    // leaves the lines' covariance singular to rounding: such a window is fitted
    // by plain least squares.
    try {
        m_whitening = inverseCholesky(covariance, m);
    } catch (const std::invalid_argument&) {
        m_whitening.clear();
    }
    makeLobeNodes();
}

void LobeFitEstimator::makeTable()
{
    // Entries a whole line apart make one run: kKernelEntriesPerLine runs.
    const auto entries = std::size_t(2 * m_reach * kKernelEntriesPerLine) + 1;
    m_table.resize(entries);
    const auto lines = std::size_t(2 * m_reach) + 1;
    std::vector<Complex> values(lines), slopes(lines);
    for (int first = 0; first < kKernelEntriesPerLine; ++first) {
        lineestimator::kernelRun(m_folded, -m_reach + double(first) / kKernelEntriesPerLine, values,
                                 slopes);
        for (std::size_t i = 0; i < lines; ++i) {
            const std::size_t j = std::size_t(first) + i * kKernelEntriesPerLine;
            if (j < entries)
                m_table[j] = {values[i], slopes[i]};
        }
    }
}

void LobeFitEstimator::makeLobeNodes()
{
    const int m = 2 * m_halfWidth + 1;
    // The fit's f stays within a line of the peak, so its first line sits
    // -h-1 .. -h+1 lines from f: nodes 0 .. 2 kKernelEntriesPerLine.
    const int nodes = 2 * kKernelEntriesPerLine + 1;
    m_lobeNodes.assign(std::size_t(nodes * 2 * m), {});
    std::vector<Complex> values(static_cast<std::size_t>(m)), slopes(values.size());
    for (int j = 0; j < nodes; ++j) {
        for (int i = 0; i < m; ++i) {
            const KernelPoint& point = m_table[std::size_t(j + i * kKernelEntriesPerLine)];
            values[std::size_t(i)] = point.value;
            slopes[std::size_t(i)] = point.slope;
        }
        whiten(values, slopes);
        std::copy(values.begin(), values.end(), m_lobeNodes.begin() + std::ptrdiff_t(j * 2 * m));
        std::copy(slopes.begin(), slopes.end(),
                  m_lobeNodes.begin() + std::ptrdiff_t(j * 2 * m + m));
    }
}

void LobeFitEstimator::makeFarTerms()
{
    // W(d) = (1/N) sum_m What(m) D(d - m), D(y) = e^(-i pi y (N-1)/N)
    // sin(pi y) / sin(pi y / N), with sin(pi (d - m)) = (-1)^m sin(pi d).
    // What depends on m alone is kept here: the line with its sign and its
    // share of the phase, and the angle pi m / N that the denominator's
    // sin(pi d / N - pi m / N) subtracts.
    const double n = double(m_weights.size());
    const double pi = std::numbers::pi;
    const int half = int(m_lines.size() / 2);
    m_farTerms.clear();
    for (int m = -half; m <= half; ++m) {
        const double sign = (m % 2 == 0) ? 1 : -1;
        m_farTerms.push_back(
            {m_lines[std::size_t(m + half)] * std::polar(sign, pi * double(m) * (n - 1) / n),
             std::cos(pi * double(m) / n), std::sin(pi * double(m) / n)});
    }
}

Complex LobeFitEstimator::farKernel(double d) const
{
    const double nearest = std::round(d);
    // At a whole line the sum is 0/0 where d - m is a multiple of N: summed
    // directly there.
    if (d == nearest)
        return lineestimator::dtftSums(m_weights, d, 1)[0];
    const double n = double(m_weights.size());
    const double pi = std::numbers::pi;
    const double sine = std::sin(pi * (d - nearest)) * (std::fmod(nearest, 2) == 0 ? 1 : -1);
    const double angle = pi * d / n;
    const double sinAngle = std::sin(angle);
    const double cosAngle = std::cos(angle);
    Complex sum = 0;
    for (const FarTerm& term : m_farTerms)
        sum += term.line / (sinAngle * term.cosine - cosAngle * term.sine);
    return sum * std::polar(sine / n, -pi * d * (n - 1) / n);
}

void LobeFitEstimator::mirrorKernel(double d0, std::vector<Complex>& out) const
{
    const double nearest = std::round(d0);
    if (m_lines.empty() || d0 == nearest) {
        lineestimator::kernelRun(m_folded, d0, out);
        return;
    }
    // farKernel along the run: from one line to the next sin(pi d) changes
    // sign and the denominator's angle and the phase turn by fixed steps, so
    // the run costs the trigonometry of one line.
    const double n = double(m_weights.size());
    const double pi = std::numbers::pi;
    double sine = std::sin(pi * (d0 - nearest)) * (std::fmod(nearest, 2) == 0 ? 1 : -1);
    Complex angle = std::polar(1.0, pi * d0 / n);
    const Complex angleStep = std::polar(1.0, pi / n);
    Complex phase = std::polar(1.0, -pi * d0 * (n - 1) / n);
    const Complex phaseStep = std::polar(1.0, -pi * (n - 1) / n);
    for (Complex& value : out) {
        Complex sum = 0;
        for (const FarTerm& term : m_farTerms)
            sum += term.line / (angle.imag() * term.cosine - angle.real() * term.sine);
        value = sum * phase * (sine / n);
        sine = -sine;
        angle *= angleStep;
        phase *= phaseStep;
    }
}

void LobeFitEstimator::whiten(std::vector<Complex>& v, std::vector<Complex>& w) const
{
    if (m_whitening.empty())
        return;
    const int m = int(v.size());
    // Products written out: std::complex's operator* guards against NaN
    // operands by a library call the compiler cannot keep out of the loop.
    // The two vectors share each row's loads, and their sums are two chains
    // the processor runs side by side.
    for (int i = m - 1; i >= 0; --i) {
        const Complex* row = &m_whitening[std::size_t(i * m)];
        double vr = 0, vi = 0, wr = 0, wi = 0;
        for (int k = 0; k <= i; ++k) {
            const Complex a = row[k];
            const Complex b = v[std::size_t(k)];
            const Complex c = w[std::size_t(k)];
            vr += a.real() * b.real() - a.imag() * b.imag();
            vi += a.real() * b.imag() + a.imag() * b.real();
            wr += a.real() * c.real() - a.imag() * c.imag();
            wi += a.real() * c.imag() + a.imag() * c.real();
        }
        v[std::size_t(i)] = {vr, vi};
        w[std::size_t(i)] = {wr, wi};
    }
}

void LobeFitEstimator::lobeKernel(double d, std::vector<Complex>& values,
                                  std::vector<Complex>& slopes) const
{
    const int m = int(values.size());
    const int last = 2 * kKernelEntriesPerLine;
    const double position =
        std::clamp((d + m_halfWidth + 1) * kKernelEntriesPerLine, 0.0, double(last));
    const int j = std::min(int(position), last - 1);
    const double t = position - double(j);
    const double h = 1.0 / kKernelEntriesPerLine;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double h00 = 2 * t3 - 3 * t2 + 1, h10 = (t3 - 2 * t2 + t) * h;
    const double h01 = -2 * t3 + 3 * t2, h11 = (t3 - t2) * h;
    const double g00 = (6 * t2 - 6 * t) / h, g10 = 3 * t2 - 4 * t + 1;
    const double g01 = (-6 * t2 + 6 * t) / h, g11 = 3 * t2 - 2 * t;
    const Complex* av = &m_lobeNodes[std::size_t(j * 2 * m)];
    const Complex* as = av + m;
    const Complex* bv = av + 2 * m;
    const Complex* bs = bv + m;
    for (int i = 0; i < m; ++i) {
        values[std::size_t(i)] = h00 * av[i] + h10 * as[i] + h01 * bv[i] + h11 * bs[i];
        slopes[std::size_t(i)] = g00 * av[i] + g10 * as[i] + g01 * bv[i] + g11 * bs[i];
    }
}

LineEstimate LobeFitEstimator::estimate(const SpectrumLines& spectrum, double nearLine) const
{
    Unmeasurable why = Unmeasurable::none;
    const std::optional<int> peak = lineestimator::lobePeak(spectrum, nearLine, m_halfWidth, why);
    if (!peak)
        return {why, 0, 0};
    const int first = *peak - m_halfWidth;
    const int m = 2 * m_halfWidth + 1;
    const ToneEstimator::Estimate start = spectrum.toneEstimate(*m_tone, nearLine);
    const double low = *peak - 1.0;
    const double high = *peak + 1.0;
    double f = start.valid ? std::clamp(start.line, low, high) : double(*peak);

    // The fit's vectors, kept per thread so that an estimate allocates
    // nothing.
    thread_local std::vector<Complex> x, mirror, b1, b2, slope;
    for (std::vector<Complex>* v : {&x, &mirror, &b1, &b2, &slope})
        v->resize(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i)
        x[std::size_t(i)] = spectrum.line(first + i);
    mirrorKernel(first + f, mirror);
    // Whitening is linear and the mirror is held at the start frequency, so
    // the mirror is whitened once and each step whitens only the lobe's kernel.
    whiten(x, mirror);
    Complex a = 0;
    for (int step = 0; step < kFitSteps; ++step) {
        lobeKernel(first - f, b1, slope);
        for (std::size_t u = 0; u < x.size(); ++u) {
            const Complex difference = b1[u] - mirror[u];
            b1[u] += mirror[u];
            b2[u] = {-difference.imag(), difference.real()};
        }
        // The amplitude's two real parts for this f: a 2 x 2 normal system.
        const double g11 = dot(b1, b1), g12 = dot(b1, b2), g22 = dot(b2, b2);
        const double r1 = dot(b1, x), r2 = dot(b2, x);
        const double det = g11 * g22 - g12 * g12;
        if (!(det > 0))
            return {Unmeasurable::zeroLine, 0, 0};
        a = Complex((g22 * r1 - g12 * r2) / det, (g11 * r2 - g12 * r1) / det);
        // The model moves with f by -a dW/dd. The amplitude follows f, so the
        // step divides by the part of that motion the amplitude cannot take
        // up (variable projection, Kaufman's Jacobian): its orthogonal
        // complement to b1 and b2. Holding the amplitude instead gives the
        // same fixed point but converges only linearly, at a rate set by the
        // lobe's shape; this way a fit takes a few steps.
        double numerator = 0, motion = 0, p1 = 0, p2 = 0;
        for (std::size_t u = 0; u < x.size(); ++u) {
            const Complex d = {-(a.real() * slope[u].real() - a.imag() * slope[u].imag()),
                               -(a.real() * slope[u].imag() + a.imag() * slope[u].real())};
            const Complex residual = x[u] - a.real() * b1[u] - a.imag() * b2[u];
            numerator += d.real() * residual.real() + d.imag() * residual.imag();
            motion += std::norm(d);
            p1 += d.real() * b1[u].real() + d.imag() * b1[u].imag();
            p2 += d.real() * b2[u].real() + d.imag() * b2[u].imag();
        }
        const double taken = (g22 * p1 * p1 - 2 * g12 * p1 * p2 + g11 * p2 * p2) / det;
        if (!(motion > 0))
            return {Unmeasurable::zeroLine, 0, 0};
        // Rounding can leave almost nothing of the motion; never divide by less
        // than a sliver of it.
        const double denominator = std::max(motion - taken, kMinFreeMotion * motion);
        const double move = std::clamp(numerator / denominator, -kFitMaxStep, kFitMaxStep);
        f = std::clamp(f + move, low, high);
        if (std::abs(move) < kStepTolerance)
            break;
    }
    if (f <= low || f >= high)
        return {Unmeasurable::outsidePeak, 0, 0};
    return {Unmeasurable::none, f, 2 * std::abs(a)};
}
