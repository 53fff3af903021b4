// TFastFourier: a buffer of N complex points (N a power of two), weighting
// windows, an in-place radix-2 complex FFT and per-line spectral read-outs.
//
// Ownership: the component owns PointData (2N doubles, real and imaginary
// parts interleaved) and UserWindow (N weights). Both are allocated only by
// the constructor and by SetSpectrumSize; spans handed out stay valid until
// the next SetSpectrumSize. Above 4096 points SetSpectrumSize also takes the
// forward transform's factors of its later passes, formed once per size and
// shared by the engines of that size, so no transform forms them.
//
// Conventions: per-point operations count points from 1 to N; read-outs count
// spectral lines from 0. The forward transform is unscaled and uses the
// positive exponent, X(k) = sum x(n) e^(+2 pi i n k / N); line 0 (DC) comes
// first, lines above N/2 are the negative frequencies.
#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

// Weighting windows. The byte behind it may hold any value 0..255; every value
// above fwUserDef means no weighting.
enum class TFastFourierWgtWin : std::uint8_t {
    fwRectangle = 0,
    fwTriangle = 1,
    fwCos2 = 2,
    fwGauss = 3,
    fwHamming = 4,
    fwBlackman = 5,
    fwBlkmHarris = 6,
    fwBlkmNuttall = 7,
    fwUserDef = 8,
};

namespace fourier {
class LateFactors;
}

// Base of the engine's exceptions; what() is the message shown to the user.
// The chart (ERChartError) and the cycle's fault checks (FloatingPointError)
// raise exceptions of their own that do not derive from it.
class EVornError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class EVornFourierError : public EVornError
{
public:
    using EVornError::EVornError;
};

class TFastFourier : public QObject
{
    Q_OBJECT
public:
    // N = 256, PointData all 0.0, UserWindow all 1.0, window fwRectangle.
    explicit TFastFourier(QObject* owner = nullptr);
    ~TFastFourier() override;

    int SpectrumSize() const { return m_size; }
    // All or nothing: a value that is not a power of two, or memory that cannot
    // be had, raises EVornFourierError and leaves N and both arrays unchanged.
    // On success PointData is all 0.0 and UserWindow all 1.0.
    void SetSpectrumSize(int size);

    TFastFourierWgtWin WeightingWindow() const { return m_window; }
    void SetWeightingWindow(TFastFourierWgtWin window) { m_window = window; }

    std::span<const double> PointData() const { return m_points; }
    std::span<double> UserWindow() { return m_userWindow; }
    std::span<const double> UserWindow() const { return m_userWindow; }

    // Point index i counts from 1 to N; outside that range writes do nothing
    // and reads answer 0.0.
    void SetSampleReal(int i, double value);
    double RealPart(int i) const;
    double ImagPart(int i) const;
    void ClearImaginaryParts();

    // Read-outs of line k (0 .. N/2); any other k answers 0.0. A NaN part
    // gives a NaN answer without a fault; a floating-point fault of the
    // computation itself raises EVornFourierError naming it. Read-outs never
    // change the component.
    double LineFrequency(int k, double samplingInterval) const;
    double MagnitudeAt(int k) const;
    double PowerAt(int k) const;
    double PhaseAt(int k) const;
    double CosineTermAt(int k) const;
    double SineTermAt(int k) const;

    // The N weights RunForward would multiply the points by under window, in
    // the extended precision it multiplies with (never rounded to double):
    // UserWindow for fwUserDef, all 1 for fwRectangle and for every ordinal
    // above fwUserDef. Leaves PointData untouched; memory that cannot be had
    // raises EVornFourierError.
    std::vector<long double> WindowWeights(TFastFourierWgtWin window) const;

    // Weights PointData with WeightingWindow(), then ComplexFFT(+1).
    void RunForward();
    // In-place transform; Direction +1 forward (unscaled), negative directions
    // divide by N (so -1 is the inverse).
    //
    // A floating-point fault (overflow, division by zero, invalid operation)
    // is detected only after the whole operation, and the data are worked on
    // in place with no copy kept: the EVornFourierError that reports it
    // leaves PointData holding the completed transform of the input, with the
    // infinities or NaNs the fault produced: not the input. (RunForward, which
    // weights first, leaves the weighted data transformed alike.)
    // N, UserWindow and WeightingWindow are unchanged, and the component
    // stays fully usable: new data may be written and transformed at once.
    void ComplexFFT(int Direction);

private:
    [[noreturn]] void raise(const char* complaint) const;
    // Throws EVornFourierError naming the first fault flag raised since the
    // flags were last cleared.
    void checkFaults() const;
    // A read-out's value, computed between clearing and testing the fault flags.
    template <typename Compute> double checked(Compute compute) const;
    // Both parts of zero-based point p (p < N).
    double re(int p) const { return m_points[2 * static_cast<std::size_t>(p)]; }
    double im(int p) const { return m_points[2 * static_cast<std::size_t>(p) + 1]; }
    bool isLine(int k) const { return k >= 0 && k <= m_size / 2; }

    int m_size = 0;
    TFastFourierWgtWin m_window = TFastFourierWgtWin::fwRectangle;
    std::vector<double> m_userWindow;
    std::vector<double> m_points;
    // Scratch space of the windows (fourier::windowWorkSize), sized with N.
    std::vector<long double> m_windowWork;
    // Null up to 4096 points, which need none.
    std::shared_ptr<const fourier::LateFactors> m_lateFactors;
};
