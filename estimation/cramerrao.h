// Cramér–Rao lower bounds for the study's estimates of one component of the
// test signal, and its signal-to-noise ratio, at noise level n; the same
// bounds for a tone of any amplitude in noise of any variance.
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
//
// A quantiser of step D adds D^2 / 12 to the variance: quantisation taken as
// white noise uniform over one step, independent of the signal. That is an
// approximation, good while the signal spans many steps and is busy enough
// (noise of a step or more, or tones not locked to the sampling); a clean
// tone on a coarse quantiser has harmonic spurs instead, which the bound
// does not know.
#pragma once

#include "benchcore/testsignal.h"
#include "sources/signalsource.h"

#include <optional>

namespace cramerrao {

// Variance of the noise term of a sample at noise level n (0 .. 100).
double noiseVariance(int n);
// Variance of a synthetic signal's noise per sample: SIGMA^2 for
// gaussian:SIGMA, noiseVariance(N) for uniform:N, 0 for none; plus the
// quantiser's D^2 / 12, D = fullScale / 2^(bits - 1).
double noiseVariance(const signalsource::NoiseModel& noise,
                     const std::optional<signalsource::Quantiser>& quantiser);

// The bounds below for a tone of amplitude A in noise of variance s^2 per
// sample over N samples; exactly 0 where s^2 is 0.
double lineBound(double amplitude, double variance, int N);
double amplitudeBound(double amplitude, double variance, int N);

// Bound on the variance of the frequency, in spectral lines squared of an
// N-point transform (the bound in cycles per sample times N^2).
double lineBound(const testsignal::Component& component, int n, int N);

// Bound on the variance of the amplitude, in percent of the true amplitude,
// squared.
double amplitudeBound(const testsignal::Component& component, int n, int N);

// 10 log10(A^2 / (2 s^2)) in dB; +infinity where the noise has no spread.
double snrDb(const testsignal::Component& component, int n);
double snrDb(double amplitude, double variance);

} // namespace cramerrao
