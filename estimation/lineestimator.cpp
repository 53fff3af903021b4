#include "estimation/lineestimator.h"

#include "benchcore/windowedtransform.h"
#include "estimation/dtftpeakestimator.h"
#include "estimation/lobefitestimator.h"
#include "estimation/ratioestimator.h"
#include "estimation/threelineestimators.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace {

// Sums over the samples of y(n) n^k e^(i c f n), k < Order, c = -2 pi / N,
// on eight interleaved lanes, each with its own rotation and accumulators, so
// the loop has no chain longer than a lane's and vectorises. Each block's
// rotation starts from the last block's turned by one exact turn, so the
// lanes' rounding never builds up over more than a block and the blocks' over
// no more than N / 128 turns (a few parts in 1e15), with three
// trigonometric calls a pass: a pair per block cost as much as the block.
template <int Order>
[[gnu::always_inline]] inline std::array<std::complex<double>, 3>
laneSums(std::span<const double> y, double f)
{
    constexpr int kLanes = 8;
    constexpr std::size_t kBlock = 128;
    const std::size_t n = y.size();
    const double c = -2 * std::numbers::pi / double(n);
    const double stepRe = std::cos(c * f);
    const double stepIm = std::sin(c * f);
    double offRe[kLanes], offIm[kLanes];
    offRe[0] = 1;
    offIm[0] = 0;
    for (int j = 1; j < kLanes; ++j) {
        offRe[j] = offRe[j - 1] * stepRe - offIm[j - 1] * stepIm;
        offIm[j] = offRe[j - 1] * stepIm + offIm[j - 1] * stepRe;
    }
    const double strideAngle = std::fmod(f * kLanes, double(n)) * c;
    const double strideRe = std::cos(strideAngle);
    const double strideIm = std::sin(strideAngle);
    const double blockAngle = std::fmod(f * double(kBlock), double(n)) * c;
    const double blockRe = std::cos(blockAngle);
    const double blockIm = std::sin(blockAngle);
    double a0r[kLanes] = {}, a0i[kLanes] = {}, a1r[kLanes] = {}, a1i[kLanes] = {}, a2r[kLanes] = {},
           a2i[kLanes] = {};
    double baseRe = 1, baseIm = 0;
    for (std::size_t start = 0; start < n; start += kBlock) {
        if (start > 0) {
            const double nextRe = baseRe * blockRe - baseIm * blockIm;
            baseIm = baseRe * blockIm + baseIm * blockRe;
            baseRe = nextRe;
        }
        double zr[kLanes], zi[kLanes], t[kLanes];
        for (int j = 0; j < kLanes; ++j) {
            zr[j] = baseRe * offRe[j] - baseIm * offIm[j];
            zi[j] = baseRe * offIm[j] + baseIm * offRe[j];
            t[j] = double(start + std::size_t(j));
        }
        const std::size_t end = std::min(n, start + kBlock);
        std::size_t i = start;
        for (; i + kLanes <= end; i += kLanes) {
            for (int j = 0; j < kLanes; ++j) {
                const double vr = y[i + std::size_t(j)] * zr[j];
                const double vi = y[i + std::size_t(j)] * zi[j];
                a0r[j] += vr;
                a0i[j] += vi;
                if constexpr (Order > 1) {
                    a1r[j] += t[j] * vr;
                    a1i[j] += t[j] * vi;
                }
                if constexpr (Order > 2) {
                    a2r[j] += t[j] * t[j] * vr;
                    a2i[j] += t[j] * t[j] * vi;
                }
                const double nr = zr[j] * strideRe - zi[j] * strideIm;
                zi[j] = zr[j] * strideIm + zi[j] * strideRe;
                zr[j] = nr;
                t[j] += kLanes;
            }
        }
        for (int j = 0; i + std::size_t(j) < end; ++j) {
            const double vr = y[i + std::size_t(j)] * zr[j];
            const double vi = y[i + std::size_t(j)] * zi[j];
            a0r[j] += vr;
            a0i[j] += vi;
            if constexpr (Order > 1) {
                a1r[j] += t[j] * vr;
                a1i[j] += t[j] * vi;
            }
            if constexpr (Order > 2) {
                a2r[j] += t[j] * t[j] * vr;
                a2i[j] += t[j] * t[j] * vi;
            }
        }
    }
    // The lanes are added pairwise.
    const auto total = [](double* a) {
        for (int width = kLanes / 2; width > 0; width /= 2)
            for (int j = 0; j < width; ++j)
                a[j] += a[j + width];
        return a[0];
    };
    return {std::complex<double>(total(a0r), total(a0i)),
            std::complex<double>(total(a1r), total(a1i)),
            std::complex<double>(total(a2r), total(a2i))};
}

// Eight doubles as one value, so that the folded run's lanes are written as
// what they are: GCC left to vectorise them itself transposes eight blocks
// at a time. Each operation is the same IEEE operation per lane.
using Lanes8 = double __attribute__((vector_size(8 * sizeof(double))));
constexpr std::size_t kRunLanes = 8;
constexpr std::size_t kRunBlock = 128;
static_assert(kRunBlock % kRunLanes == 0, "blocks hold whole lanes");

// The pairs' phases at line d0, u(n) = e^(-2 pi i d0 (n - c) / N), n < N/2,
// on eight interleaved lanes from an exact phase per block, as laneSums
// turns them.
[[gnu::always_inline]] inline void pairPhases(double d0, std::size_t size, double* __restrict re,
                                              double* __restrict im)
{
    const std::size_t pairs = size / 2;
    const double c = -std::numbers::pi / double(size);
    // (n - c) doubled is the odd integer 2n - N + 1.
    const auto doubled = [size](std::size_t n) { return 2 * double(n) - double(size) + 1; };
    const double stepRe = std::cos(2 * c * d0);
    const double stepIm = std::sin(2 * c * d0);
    Lanes8 offRe = {}, offIm = {};
    offRe[0] = 1;
    for (std::size_t j = 1; j < kRunLanes; ++j) {
        offRe[j] = offRe[j - 1] * stepRe - offIm[j - 1] * stepIm;
        offIm[j] = offRe[j - 1] * stepIm + offIm[j - 1] * stepRe;
    }
    const double strideAngle = std::fmod(d0 * 2 * kRunLanes, 2 * double(size)) * c;
    const double strideRe = std::cos(strideAngle);
    const double strideIm = std::sin(strideAngle);
    for (std::size_t start = 0; start < pairs; start += kRunBlock) {
        const double phase = std::fmod(d0 * doubled(start), 2 * double(size)) * c;
        const double baseRe = std::cos(phase);
        const double baseIm = std::sin(phase);
        Lanes8 zr = baseRe * offRe - baseIm * offIm;
        Lanes8 zi = baseRe * offIm + baseIm * offRe;
        const std::size_t end = std::min(pairs, start + kRunBlock);
        std::size_t n = start;
        for (; n + kRunLanes <= end; n += kRunLanes) {
            std::memcpy(re + n, &zr, sizeof zr);
            std::memcpy(im + n, &zi, sizeof zi);
            const Lanes8 next = zr * strideRe - zi * strideIm;
            zi = zr * strideIm + zi * strideRe;
            zr = next;
        }
        for (std::size_t j = 0; n + j < end; ++j) {
            re[n + j] = zr[j];
            im[n + j] = zi[j];
        }
    }
}

struct RunSums
{
    std::complex<double> value;
    std::complex<double> moment;
};

// Lines k = 0 .. Count - 1 of a run in one pass over the pairs, each u(n)
// turned on once per line and written back turned on to the next pass's
// first line: line k's sum of even(n) Re u(n) + i odd(n) Im u(n) and, with
// Slope, of (n - c) (odd(n) Re u(n) + i even(n) Im u(n)), on eight
// interleaved lanes added pairwise. A line's sums are the same bits whatever
// pass it falls in; a pass of several lines loads the pairs once for all.
template <int Count, bool Slope>
[[gnu::always_inline]] inline void foldedSums(const lineestimator::FoldedKernel& folded,
                                              double* __restrict re, double* __restrict im,
                                              RunSums* sums)
{
    const std::size_t pairs = folded.even.size();
    const double* even = folded.even.data();
    const double* odd = folded.odd.data();
    const double* evenMoment = folded.evenMoment.data();
    const double* oddMoment = folded.oddMoment.data();
    const double* turnRe = folded.turnRe.data();
    const double* turnIm = folded.turnIm.data();
    Lanes8 sr[Count] = {}, si[Count] = {}, mr[Count] = {}, mi[Count] = {};
    const std::size_t whole = pairs - pairs % kRunLanes;
    for (std::size_t n = 0; n < whole; n += kRunLanes) {
        Lanes8 r, m, e, o, tr, ti, em, om;
        std::memcpy(&r, re + n, sizeof r);
        std::memcpy(&m, im + n, sizeof m);
        std::memcpy(&e, even + n, sizeof e);
        std::memcpy(&o, odd + n, sizeof o);
        std::memcpy(&tr, turnRe + n, sizeof tr);
        std::memcpy(&ti, turnIm + n, sizeof ti);
        if constexpr (Slope) {
            std::memcpy(&em, evenMoment + n, sizeof em);
            std::memcpy(&om, oddMoment + n, sizeof om);
        }
        for (int k = 0; k < Count; ++k) {
            sr[k] += e * r;
            si[k] += o * m;
            if constexpr (Slope) {
                mr[k] += om * r;
                mi[k] += em * m;
            }
            const Lanes8 nr = r * tr - m * ti;
            m = r * ti + m * tr;
            r = nr;
        }
        std::memcpy(re + n, &r, sizeof r);
        std::memcpy(im + n, &m, sizeof m);
    }
    for (std::size_t n = whole; n < pairs; ++n) {
        double r = re[n], m = im[n];
        for (int k = 0; k < Count; ++k) {
            sr[k][n - whole] += even[n] * r;
            si[k][n - whole] += odd[n] * m;
            if constexpr (Slope) {
                mr[k][n - whole] += oddMoment[n] * r;
                mi[k][n - whole] += evenMoment[n] * m;
            }
            const double nr = r * turnRe[n] - m * turnIm[n];
            m = r * turnIm[n] + m * turnRe[n];
            r = nr;
        }
        re[n] = r;
        im[n] = m;
    }
    for (int k = 0; k < Count; ++k) {
        for (std::size_t width = kRunLanes / 2; width > 0; width /= 2)
            for (std::size_t j = 0; j < width; ++j) {
                sr[k][j] += sr[k][j + width];
                si[k][j] += si[k][j + width];
                mr[k][j] += mr[k][j + width];
                mi[k][j] += mi[k][j + width];
            }
        sums[k] = {{sr[k][0] + folded.middle, si[k][0]}, {mr[k][0], mi[k][0]}};
    }
}

// The next up to four lines of a run in one pass.
template <bool Slope>
[[gnu::always_inline]] inline std::size_t foldedPass(const lineestimator::FoldedKernel& folded,
                                                     double* re, double* im, std::size_t left,
                                                     RunSums* sums)
{
    switch (std::min<std::size_t>(left, 4)) {
    case 1:
        foldedSums<1, Slope>(folded, re, im, sums);
        return 1;
    case 2:
        foldedSums<2, Slope>(folded, re, im, sums);
        return 2;
    case 3:
        foldedSums<3, Slope>(folded, re, im, sums);
        return 3;
    default:
        foldedSums<4, Slope>(folded, re, im, sums);
        return 4;
    }
}

// centredSums on eight lanes of pairs: the pair's samples are loaded from
// both ends (the far end reversed), folded into their sum e and difference
// o, and with u = e^(-i theta x), theta = 2 pi f / N, the pair adds
// e Re u + i o Im u to the plain sum, x (o Re u + i e Im u) to the first
// moment and x^2 (e Re u + i o Im u) to the second. The phases turn along
// the lanes and from block to block as in laneSums.
[[gnu::always_inline]] inline std::array<std::complex<double>, 3>
pairedSums(std::span<const double> y, double f)
{
    using Index8 = std::int64_t __attribute__((vector_size(8 * sizeof(std::int64_t))));
    const Index8 reversed = {7, 6, 5, 4, 3, 2, 1, 0};
    const std::size_t size = y.size();
    const std::size_t pairs = size / 2;
    const double c = -std::numbers::pi / double(size);
    const double stepRe = std::cos(2 * c * f);
    const double stepIm = std::sin(2 * c * f);
    Lanes8 offRe = {}, offIm = {}, x = {};
    offRe[0] = 1;
    for (std::size_t j = 1; j < kRunLanes; ++j) {
        offRe[j] = offRe[j - 1] * stepRe - offIm[j - 1] * stepIm;
        offIm[j] = offRe[j - 1] * stepIm + offIm[j - 1] * stepRe;
    }
    for (std::size_t j = 0; j < kRunLanes; ++j)
        x[j] = double(j) - (double(size) - 1) / 2;
    const double strideAngle = std::fmod(f * 2 * kRunLanes, 2 * double(size)) * c;
    const double strideRe = std::cos(strideAngle);
    const double strideIm = std::sin(strideAngle);
    const double blockAngle = std::fmod(f * 2 * kRunBlock, 2 * double(size)) * c;
    const double blockRe = std::cos(blockAngle);
    const double blockIm = std::sin(blockAngle);
    // u at the first pair, x = -(N - 1) / 2.
    const double firstAngle = std::fmod(f * (1 - double(size)), 2 * double(size)) * c;
    double baseRe = std::cos(firstAngle), baseIm = std::sin(firstAngle);
    Lanes8 s0r = {}, s0i = {}, s1r = {}, s1i = {}, s2r = {}, s2i = {};
    const auto add = [&](Lanes8 e, Lanes8 o, Lanes8 ur, Lanes8 ui, Lanes8 at) {
        const Lanes8 a = e * ur, b = o * ui;
        s0r += a;
        s0i += b;
        s1r += at * (o * ur);
        s1i += at * (e * ui);
        const Lanes8 square = at * at;
        s2r += square * a;
        s2i += square * b;
    };
    for (std::size_t start = 0; start < pairs; start += kRunBlock) {
        if (start > 0) {
            const double nextRe = baseRe * blockRe - baseIm * blockIm;
            baseIm = baseRe * blockIm + baseIm * blockRe;
            baseRe = nextRe;
        }
        Lanes8 zr = baseRe * offRe - baseIm * offIm;
        Lanes8 zi = baseRe * offIm + baseIm * offRe;
        const std::size_t end = std::min(pairs, start + kRunBlock);
        std::size_t n = start;
        for (; n + kRunLanes <= end; n += kRunLanes) {
            Lanes8 near, far;
            std::memcpy(&near, y.data() + n, sizeof near);
            std::memcpy(&far, y.data() + (size - n - kRunLanes), sizeof far);
            far = __builtin_shuffle(far, reversed);
            add(near + far, near - far, zr, zi, x);
            const Lanes8 nextRe = zr * strideRe - zi * strideIm;
            zi = zr * strideIm + zi * strideRe;
            zr = nextRe;
            x += double(kRunLanes);
        }
        if (n < end) {
            // The last few pairs, on lanes of their own.
            Lanes8 near = {}, far = {};
            for (std::size_t j = 0; n + j < end; ++j) {
                near[j] = y[n + j];
                far[j] = y[size - 1 - n - j];
            }
            add(near + far, near - far, zr, zi, x);
        }
    }
    double sums[6][kRunLanes];
    std::memcpy(sums[0], &s0r, sizeof s0r);
    std::memcpy(sums[1], &s0i, sizeof s0i);
    std::memcpy(sums[2], &s1r, sizeof s1r);
    std::memcpy(sums[3], &s1i, sizeof s1i);
    std::memcpy(sums[4], &s2r, sizeof s2r);
    std::memcpy(sums[5], &s2i, sizeof s2i);
    for (double* lanes : sums)
        for (std::size_t width = kRunLanes / 2; width > 0; width /= 2)
            for (std::size_t j = 0; j < width; ++j)
                lanes[j] += lanes[j + width];
    const double middle = size % 2 == 1 ? y[pairs] : 0;
    return {std::complex<double>(sums[0][0] + middle, sums[1][0]),
            std::complex<double>(sums[2][0], sums[3][0]),
            std::complex<double>(sums[4][0], sums[5][0])};
}

// One engine per thread for the inverse transform of weightedSamples(), so
// that spectra read on several threads never share one.
TFastFourier& scratchEngine(int size)
{
    thread_local std::unique_ptr<TFastFourier> engine;
    if (!engine)
        engine = std::make_unique<TFastFourier>();
    if (engine->SpectrumSize() != size)
        engine->SetSpectrumSize(size);
    return *engine;
}

// Where the kernel's magnitude first stops falling below a twentieth of its
// peak: the main lobe's edge (a flat top's ripple on its top is no edge).
double firstNull(std::span<const double> w)
{
    constexpr double kStep = 1.0 / 16;
    constexpr double kMaxHalfWidth = 16;
    const double top = std::abs(lineestimator::kernel(w, 0).first);
    double previous = top;
    for (double d = kStep; d <= kMaxHalfWidth; d += kStep) {
        const double magnitude = std::abs(lineestimator::kernel(w, d).first);
        if (magnitude >= previous && previous < top / 20)
            return d - kStep;
        previous = magnitude;
    }
    return kMaxHalfWidth;
}

} // namespace

SpectrumLines::SpectrumLines(const TFastFourier& fft) : m_fft(fft) {}

SpectrumLines::SpectrumLines(const TFastFourier& fft, std::span<const double> weightedSamples)
    : m_fft(fft), m_given(weightedSamples)
{
    if (!m_given.empty() && m_given.size() != std::size_t(fft.SpectrumSize()))
        throw std::invalid_argument("weighted samples need one value per point");
}

std::complex<double> SpectrumLines::line(int k) const
{
    const std::span<const double> points = m_fft.PointData();
    const auto p = 2 * std::size_t(k);
    // The engine's positive exponent gives the conjugate for real samples.
    return {points[p], -points[p + 1]};
}

std::span<const double> SpectrumLines::weightedSamples() const
{
    if (!m_given.empty())
        return m_given;
    if (!m_samples.empty())
        return m_samples;
    // For real samples X = a + ib with a even and b odd in k, so the engine's
    // forward transform F of the real sequence a + b holds F(a) in its real
    // parts and Im F(b) in its imaginary ones, and y = (F(a) - Im F(b)) / N.
    const int n = size();
    TFastFourier& engine = scratchEngine(n);
    engine.SetWeightingWindow(windowedtransform::kNoWeighting);
    engine.ClearImaginaryParts();
    const std::span<const double> points = m_fft.PointData();
    for (int k = 0; k < n; ++k)
        engine.SetSampleReal(k + 1, points[2 * std::size_t(k)] - points[2 * std::size_t(k) + 1]);
    engine.ComplexFFT(+1);
    m_samples.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        m_samples[std::size_t(i)] = (engine.RealPart(i + 1) - engine.ImagPart(i + 1)) / n;
    return m_samples;
}

ToneEstimator::Estimate SpectrumLines::toneEstimate(const ToneEstimator& tone,
                                                    double nearLine) const
{
    // Compared as bits, so that a NaN line is never taken for a kept one.
    if (m_lastTone != &tone ||
        std::bit_cast<std::uint64_t>(m_lastLine) != std::bit_cast<std::uint64_t>(nearLine)) {
        m_lastEstimate = tone.estimate(m_fft, nearLine);
        m_lastTone = &tone;
        m_lastLine = nearLine;
    }
    return m_lastEstimate;
}

std::optional<int> SpectrumLines::peakLine(double nearLine) const
{
    if (!m_peakKept ||
        std::bit_cast<std::uint64_t>(m_peakNear) != std::bit_cast<std::uint64_t>(nearLine)) {
        m_peak = lineestimator::peakLine(m_fft, nearLine);
        m_peakMagnitude = m_peak ? m_fft.MagnitudeAt(*m_peak) : 0;
        m_peakKept = true;
        m_peakNear = nearLine;
    }
    return m_peak;
}

double SpectrumLines::magnitude(int k) const
{
    return m_peakKept && m_peak == k ? m_peakMagnitude : m_fft.MagnitudeAt(k);
}

namespace lineestimator {

EstimatorWindow window(std::vector<long double> weights, TFastFourierWgtWin ordinal,
                       std::shared_ptr<const ToneEstimator> tone)
{
    const std::vector<double> rounded(weights.begin(), weights.end());
    const int halfWidth = std::max(1, int(std::ceil(firstNull(rounded) - 1.0 / 16)));
    return {std::move(weights), ordinal, std::move(tone), halfWidth};
}

// The lanes fill wider registers where the processor has them; without
// contraction (the build forbids it) every version gives the same bits.
[[gnu::target_clones("avx512f", "avx2", "default")]] static std::array<std::complex<double>, 3>
dispatchedSums(std::span<const double> y, double f, int order)
{
    switch (order) {
    case 1:
        return laneSums<1>(y, f);
    case 2:
        return laneSums<2>(y, f);
    default:
        return laneSums<3>(y, f);
    }
}

std::array<std::complex<double>, 3> dtftSums(std::span<const double> y, double f, int order)
{
    return dispatchedSums(y, f, order);
}

[[gnu::target_clones("avx512f", "avx2", "default")]] static std::array<std::complex<double>, 3>
dispatchedCentredSums(std::span<const double> y, double f)
{
    return pairedSums(y, f);
}

std::array<std::complex<double>, 3> centredSums(std::span<const double> y, double f)
{
    return dispatchedCentredSums(y, f);
}

// The folded sums of a run (values in out, moments in moments where not
// empty).
[[gnu::target_clones("avx512f", "avx2", "default")]] static void
dispatchedRun(const FoldedKernel& folded, double d0, std::span<std::complex<double>> out,
              std::span<std::complex<double>> moments)
{
    thread_local std::vector<double> re, im;
    re.resize(folded.even.size());
    im.resize(folded.even.size());
    pairPhases(d0, folded.size, re.data(), im.data());
    RunSums sums[4];
    for (std::size_t r = 0; r < out.size();) {
        const std::size_t left = out.size() - r;
        const std::size_t done = moments.empty()
                                     ? foldedPass<false>(folded, re.data(), im.data(), left, sums)
                                     : foldedPass<true>(folded, re.data(), im.data(), left, sums);
        for (std::size_t k = 0; k < done; ++k, ++r) {
            out[r] = sums[k].value;
            if (!moments.empty())
                moments[r] = sums[k].moment;
        }
    }
}

FoldedKernel foldKernel(std::span<const double> weights)
{
    const std::size_t n = weights.size();
    FoldedKernel folded;
    folded.size = n;
    const std::size_t pairs = n / 2;
    for (std::vector<double>* part : {&folded.even, &folded.odd, &folded.evenMoment,
                                      &folded.oddMoment, &folded.turnRe, &folded.turnIm})
        part->resize(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const double x = double(i) - (double(n) - 1) / 2;
        folded.even[i] = weights[i] + weights[n - 1 - i];
        folded.odd[i] = weights[i] - weights[n - 1 - i];
        folded.evenMoment[i] = x * folded.even[i];
        folded.oddMoment[i] = x * folded.odd[i];
        const double angle = -std::numbers::pi * (2 * x) / double(n);
        folded.turnRe[i] = std::cos(angle);
        folded.turnIm[i] = std::sin(angle);
    }
    if (n % 2 == 1)
        folded.middle = weights[pairs];
    return folded;
}

void kernelRun(const FoldedKernel& folded, double d0, std::span<std::complex<double>> out,
               std::span<std::complex<double>> slopes)
{
    if (!slopes.empty() && slopes.size() != out.size())
        throw std::invalid_argument("a run's slopes need one value per line");
    if (folded.size == 0) {
        std::fill(out.begin(), out.end(), std::complex<double>());
        std::fill(slopes.begin(), slopes.end(), std::complex<double>());
        return;
    }
    dispatchedRun(folded, d0, out, slopes);
    // W(d) = e^(-2 pi i d c / N) S(d), S the folded sum, so
    // W'(d) = e^(-2 pi i d c / N) (-2 pi i / N) (M(d) + c S(d)), M the moment.
    const double n = double(folded.size);
    const double centre = (n - 1) / 2;
    const std::complex<double> scale(0, -2 * std::numbers::pi / n);
    for (std::size_t r = 0; r < out.size(); ++r) {
        const double d = d0 + double(r);
        const std::complex<double> phase =
            std::polar(1.0, -std::numbers::pi * std::fmod(d * (n - 1), 2 * n) / n);
        if (!slopes.empty())
            slopes[r] = phase * scale * (slopes[r] + centre * out[r]);
        out[r] *= phase;
    }
}

std::pair<std::complex<double>, std::complex<double>> kernel(std::span<const double> w, double d)
{
    const double c = -2 * std::numbers::pi / double(w.size());
    const auto sums = dispatchedSums(w, d, 2);
    // d/dd e^(i c d n) = i c n e^(i c d n).
    return {sums[0], {-c * sums[1].imag(), c * sums[1].real()}};
}

std::optional<int> lobePeak(const SpectrumLines& spectrum, double nearLine, int halfWidth,
                            Unmeasurable& why)
{
    const std::optional<int> peak = spectrum.peakLine(nearLine);
    why = Unmeasurable::none;
    if (!peak)
        why = Unmeasurable::noPeak;
    else if (*peak - halfWidth < 1 || *peak + halfWidth > spectrum.size() / 2 - 1)
        why = Unmeasurable::lobeAtEdge;
    return why == Unmeasurable::none ? peak : std::nullopt;
}

std::shared_ptr<const LineEstimator> make(EstimatorKind kind, const EstimatorWindow& window)
{
    if (!window.tone)
        throw std::invalid_argument("An estimator needs its window's response table");
    switch (kind) {
    case EstimatorKind::ratio:
        return std::make_shared<RatioEstimator>(window);
    case EstimatorKind::dtftPeak:
        return std::make_shared<DtftPeakEstimator>(window);
    case EstimatorKind::lobeFit:
        return std::make_shared<LobeFitEstimator>(window);
    default:
        return std::make_shared<ThreeLineEstimator>(kind, window);
    }
}

std::optional<int> peakLine(const TFastFourier& fft, double nearLine)
{
    const int last = fft.SpectrumSize() / 2 - 1;
    if (!std::isfinite(nearLine) || nearLine < 0 || nearLine > last + 1)
        return std::nullopt;
    const int centre = int(std::lround(nearLine));
    int peak = 0;
    double peakMagnitude = 0.0;
    for (int k = std::max(centre - 1, 1); k <= std::min(centre + 1, last); ++k) {
        const double m = fft.MagnitudeAt(k);
        if (m > peakMagnitude) {
            peak = k;
            peakMagnitude = m;
        }
    }
    if (peak == 0)
        return std::nullopt;
    return peak;
}

LineEstimate corrected(const SpectrumLines& spectrum, const ToneEstimator& tone, int peak,
                       double offset)
{
    const double gain = tone.coherentGain() * tone.response(std::abs(offset));
    if (!(gain > 0))
        return {Unmeasurable::zeroLine, 0, 0};
    return {Unmeasurable::none, peak + offset, spectrum.magnitude(peak) / gain};
}

} // namespace lineestimator
