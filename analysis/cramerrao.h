// Cramér–Rao lower bounds for the study's estimates of one component of the
// test signal, and its signal-to-noise ratio, at noise level n.
//
// A real tone of amplitude A in white noise of variance s^2 over N samples
// (Rife and Boorstyn 1974; Kay 1993, ch. 3), with eta = A^2 / (2 s^2):
//     var(f) >= 12 / ((2 pi)^2 eta N (N^2 - 1))   (cycles per sample)^2
//     var(A) >= 2 s^2 / N
// Here s^2 is the variance of the noise term of a sample,
// testsignal::noise(n).spread squared. Both bounds are worked out without
// dividing by s^2, so at n = 0 and n = 1 (where the bench's noise has no
// spread) they are exactly 0 and raise no fault flag.
//
// The bounds are those of Gaussian noise of that variance. The bench's noise
// is uniform, which a second-order estimator such as a spectral one cannot
// exploit: they are the reference its mean squared error is measured against.
#pragma once

#include "analysis/testsignal.h"

namespace cramerrao {

// Variance of the noise term of a sample at noise level n (0 .. 100).
double noiseVariance(int n);

// Bound on the variance of the frequency, in spectral lines squared of an
// N-point transform (the bound in cycles per sample times N^2).
double lineBound(const testsignal::Component& component, int n, int N);

// Bound on the variance of the amplitude, in percent of the true amplitude,
// squared.
double amplitudeBound(const testsignal::Component& component, int n, int N);

// 10 log10(A^2 / (2 s^2)) in dB; +infinity where the noise has no spread.
double snrDb(const testsignal::Component& component, int n);

} // namespace cramerrao
