// Parametric and flat-top weighting windows, designed rather than fixed.
//
// Every design has the shape of the engine's cosine windows: periodic and
// centred, point p (counted from 1, as the engine counts points) lies
// d = p - N/2 from the centre, so d runs 1 - N/2 .. N/2 and the last point
// stands for both ends of the period. Weights are normalised to 1 at the centre
// (the point nearest it when N/2 falls between points, as for odd N) rather than
// to a unit sum, so that the coherent gain compares like for like with the
// engine's windows, which all peak at 1.
//
// Preconditions: n >= 2 and the parameter inside the range windowspec.h gives
// for its family; the functions do not check them.
#pragma once

#include <cstddef>
#include <vector>

namespace fourier {

// I0(beta sqrt(1 - (2d/N)^2)) / I0(beta), beta >= 0. The Bessel series is summed
// in long double, whose range holds I0 far beyond the largest beta accepted.
std::vector<long double> kaiserWindow(std::size_t n, long double beta);

// Dolph-Chebyshev with every side lobe sideLobeLevel dB (positive) below the
// main lobe. The points with |d| < N/2 hold the symmetric (N-1)-point design,
// the point at d = N/2 is 0 (as in the periodic Hann window): dropping one end
// of a longer symmetric design instead would leave the edge impulse unpaired
// and spoil the equal ripple by several dB. The design is the inverse
// transform of T_M(x0 cos phi), M = N - 2, sampled finely enough that no
// harmonic folds over: O(N log N).
std::vector<long double> chebyshevWindow(std::size_t n, long double sideLobeLevel);

// Tukey (tapered cosine): alpha, 0..1, is the fraction of the window inside the
// two raised-cosine tapers; 0 is the rectangle and 1 the engine's Cos2 (Hann),
// its arguments formed in the same order.
std::vector<long double> tukeyWindow(std::size_t n, long double alpha);

// exp(-(alpha 2d/N)^2 / 2): alpha is the half-length over the standard deviation.
std::vector<long double> gaussianWindow(std::size_t n, long double alpha);

// The flat-top cosine sums of Heinzel, Ruediger and Schilling (2002),
// sum c_k cos(2 pi k d / N) over the sum of the c_k.
enum class FlatTop { hft70, hft90d, hft95 };
std::vector<long double> flatTopWindow(std::size_t n, FlatTop which);

} // namespace fourier
