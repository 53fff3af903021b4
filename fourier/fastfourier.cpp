/*
 * Holds N complex points as interleaved doubles, transforms them in place and derives spectral
 * values from whatever the buffer currently holds. Samples are written first, then weighted and
 * transformed by RunForward or only transformed by ComplexFFT; the read-outs make sense after
 * that, since nothing records whether the buffer holds samples or a spectrum. The transforms and
 * computed read-outs clear the floating-point fault flags, calculate, then turn a raised flag into
 * an exception. A size change replaces the buffers, so samples must be written again.
 */
#include "fourier/fastfourier.h"

#include "exactmath/extended.h"
#include "exactmath/faultflags.h"
#include "fourier/radix2fft.h"
#include "fourier/weighting.h"

#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <string>
#include <utility>

namespace {

constexpr int kInitialSize = 256;
constexpr const char* kSizeComplaint = "data length must be power of 2";
constexpr const char* kMemoryComplaint = "not enough memory on heap";

bool isPowerOfTwo(int value)
{
    // A power of two has a single set bit, which value - 1 clears: 8 & 7 is 0, but 12 & 11 is 8.
    // Testing the sign first rejects zero and keeps value - 1 from overflowing at the lowest int.
    return value > 0 && (value & (value - 1)) == 0;
}

} // namespace

template <typename Compute> double TFastFourier::checked(Compute compute) const
{
    // Flags stay raised until cleared, so one left by earlier arithmetic would otherwise be blamed
    // on this read-out.
    exactmath::clearFaultFlags();
    double value = compute();
    exactmath::settle(value);
    checkFaults();
    return value;
}

TFastFourier::TFastFourier(QObject* owner) : QObject(owner)
{
    try {
        m_points.assign(2 * static_cast<std::size_t>(kInitialSize), 0.0);
        m_userWindow.assign(kInitialSize, 1.0);
        m_windowWork.assign(fourier::windowWorkSize(kInitialSize), 0.0L);
    } catch (const std::bad_alloc&) {
        raise(kMemoryComplaint);
    }
    m_size = kInitialSize;
}

TFastFourier::~TFastFourier() = default;

void TFastFourier::SetSpectrumSize(int size)
{
    if (!isPowerOfTwo(size))
        raise(kSizeComplaint);
    // The element count 2N is itself a 32-bit signed integer.
    if (size > std::numeric_limits<int>::max() / 2)
        raise(kMemoryComplaint);
    // The largest size to get here is 2^29: INT_MAX / 2 is 2^30 - 1, so 2^30 is already refused.
    const auto n = static_cast<std::size_t>(size);
    std::vector<double> points;
    std::vector<double> weights;
    std::vector<long double> work;
    std::shared_ptr<const fourier::LateFactors> late;
    try {
        // Everything that can throw is built in locals, so a failed allocation leaves the members
        // as they were.
        points.assign(2 * n, 0.0);
        weights.assign(n, 1.0);
        work.assign(fourier::windowWorkSize(n), 0.0L);
        if (fourier::hasLatePasses(n))
            late = fourier::sharedForwardFactors(n);
    } catch (const std::bad_alloc&) {
        raise(kMemoryComplaint);
    } catch (const std::length_error&) {
        raise(kMemoryComplaint);
    }
    // Only moves and plain assignments from here on, none of which throws, so buffers, factors and
    // size change together. A null late also drops the factors of a previous larger size.
    m_points = std::move(points);
    m_userWindow = std::move(weights);
    m_windowWork = std::move(work);
    m_lateFactors = std::move(late);
    m_size = size;
}

void TFastFourier::SetSampleReal(int i, double value)
{
    if (i >= 1 && i <= m_size)
        m_points[2 * static_cast<std::size_t>(i - 1)] = value;
}

double TFastFourier::RealPart(int i) const
{
    return i >= 1 && i <= m_size ? re(i - 1) : 0.0;
}

double TFastFourier::ImagPart(int i) const
{
    return i >= 1 && i <= m_size ? im(i - 1) : 0.0;
}

void TFastFourier::ClearImaginaryParts()
{
    // Imaginary parts sit at the odd elements.
    for (std::size_t p = 1; p < m_points.size(); p += 2)
        m_points[p] = 0.0;
}

double TFastFourier::LineFrequency(int k, double samplingInterval) const
{
    // isfinite first: an ordered comparison with a NaN would raise a fault flag.
    if (!isLine(k) || k == 0 || !std::isfinite(samplingInterval) || samplingInterval <= 0.0)
        return 0.0;
    return checked([&] {
        return static_cast<double>(static_cast<long double>(k) / samplingInterval / m_size);
    });
}

double TFastFourier::MagnitudeAt(int k) const
{
    if (!isLine(k))
        return 0.0;
    return checked([&] {
        long double sumOfSquares = 0.0L;
        if (k == 0) {
            const long double r = re(0);
            const long double i = im(0);
            sumOfSquares = r * r + i * i;
        } else {
            const long double cosine = static_cast<long double>(re(k)) + re(m_size - k);
            const long double sine = static_cast<long double>(im(k)) - im(m_size - k);
            sumOfSquares = cosine * cosine + sine * sine;
        }
        return static_cast<double>(std::sqrt(sumOfSquares) / m_size);
    });
}

double TFastFourier::PowerAt(int k) const
{
    if (!isLine(k))
        return 0.0;
    return checked([&] {
        const long double r = re(k);
        const long double i = im(k);
        long double sum = r * r + i * i;
        // Here the two squares are added, not the parts: the same unit cosine gives (16 + 16) / 8
        // = 4, the sum of its squared samples.
        if (k != 0) {
            const long double mirrorRe = re(m_size - k);
            const long double mirrorIm = im(m_size - k);
            sum = (sum + mirrorRe * mirrorRe) + mirrorIm * mirrorIm;
        }
        return static_cast<double>(sum / m_size);
    });
}

double TFastFourier::PhaseAt(int k) const
{
    if (!isLine(k) || k == 0)
        return 0.0;
    return checked([&] {
        // A zero real part must not reach the division, which would raise a fault flag. A NaN
        // compares unequal to zero, so it takes this branch and comes out as NaN.
        if (re(k) != 0.0)
            return static_cast<double>(std::atan(static_cast<long double>(im(k)) / re(k)));
        // Quiet for a NaN, as the other read-outs are: an ordered comparison
        // with NaN would raise "invalid operation".
        if (std::isnan(im(k)))
            return im(k);
        return std::isgreater(im(k), 0.0) ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    });
}

double TFastFourier::CosineTermAt(int k) const
{
    if (!isLine(k))
        return 0.0;
    return checked([&] {
        long double sum = re(k);
        if (k != 0)
            sum += re(m_size - k);
        return static_cast<double>(sum / m_size);
    });
}

double TFastFourier::SineTermAt(int k) const
{
    if (!isLine(k) || k == 0)
        return 0.0;
    return checked([&] {
        // Under the positive exponent a unit sine gives +N/2 at k and -N/2 at N - k, so the
        // difference over N is +1.
        return static_cast<double>((static_cast<long double>(im(k)) - im(m_size - k)) / m_size);
    });
}

std::vector<long double> TFastFourier::WindowWeights(TFastFourierWgtWin window) const
{
    const auto n = static_cast<std::size_t>(m_size);
    std::vector<long double> weights;
    std::vector<long double> work;
    try {
        weights.resize(n);
        work.resize(fourier::windowWorkSize(n));
    } catch (const std::bad_alloc&) {
        raise(kMemoryComplaint);
    }
    fourier::windowWeights(window, weights, m_userWindow, work);
    return weights;
}

void TFastFourier::RunForward()
{
    exactmath::clearFaultFlags();
    // Weighting overwrites the points, so a second call would weight the spectrum. Its faults
    // surface only in the check after the transform.
    fourier::applyWindow(m_window, m_points, m_userWindow, m_windowWork);
    fourier::radix2Transform(m_points, +1, fourier::ButterflyCode::fastest, m_lateFactors.get());
    checkFaults();
}

void TFastFourier::ComplexFFT(int Direction)
{
    exactmath::clearFaultFlags();
    // The stored factors are for direction +1; for a negative Direction radix2Transform finds no
    // match and forms its own.
    fourier::radix2Transform(m_points, Direction, fourier::ButterflyCode::fastest,
                             m_lateFactors.get());
    checkFaults();
}

void TFastFourier::raise(const char* complaint) const
{
    throw EVornFourierError("Component \"" + objectName().toStdString() + "\": " + complaint);
}

void TFastFourier::checkFaults() const
{
    if (const char* fault = exactmath::raisedFault())
        raise(fault);
}
