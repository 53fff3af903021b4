// The bench's test signal, the one home of its formula: three sinusoids of
// amplitude 10 and uniform noise, sampled once per millisecond. The analysis
// cycle synthesises its samples here, and whatever compares the spectrum with
// the truth reads the components from here, so both always agree.
//
// Sample i (1 .. N) for noise level n (0 .. 100), harmonic m (0 .. 100) and a
// noise draw R in 0 .. n-1:
//     x_i = 10 (cos(0.5 i) + sin(0.075 i) + sin(0.01 i m) + 0.06 (R - n/2))
// evaluated in x87 extended precision, the sums grouped as
// ((cos + (sin + sin)) + noise), and rounded to double once.
//
// Pure: no widgets, no state; the noise draws are the caller's.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace testsignal {

// Seconds between two samples.
inline constexpr double kSamplingInterval = 0.001;
// Samples the bench synthesises and transforms per cycle: its N.
inline constexpr int kSamples = 2048;
// Highest noise level and harmonic the sliders give.
inline constexpr int kMaxRange = 100;

enum class Waveform { Cosine, Sine };

// One sinusoid of the signal: amplitude * wave(step * i) at sample i.
struct Component
{
    Waveform waveform;
    // Radians per sample.
    double step;
    double amplitude;

    bool present() const { return step != 0.0; }
    // Hertz, with the sampling interval above.
    double frequency() const;
    // Position in spectral lines (fractional) for an N-point transform.
    double line(int N) const;
};

// The cosine at 0.5 rad/sample, the fixed sine at 0.075 and the variable sine
// at 0.01 m; the last is absent (step 0) for m = 0.
std::array<Component, 3> components(int m);

// The noise term of a sample, 0.6 (R - n/2), has this mean and standard
// deviation for R drawn uniformly from 0 .. n-1 (both 0 for n = 0).
struct NoiseStatistics
{
    double mean;
    double spread;
};
NoiseStatistics noise(int n);

// Sample i for noise level n, harmonic m and the cycle's draw R for it.
double sample(int i, int m, std::int32_t R, int n);

// A noise generator: a draw R in 0 .. range-1.
using NoiseDraw = std::int32_t (*)(std::int32_t range);

// samples[k] = sample(first + k, m, R_k, n) bit for bit, for every k, with
// R_0, R_1, ... drawn from draw(n) in that order, one per sample. The sines
// and cosines are taken in batches of the extended functions; allocates
// nothing.
void fillSamples(int first, int m, int n, NoiseDraw draw, std::span<double> samples);

// The noise-free part of samples first, first+1, ... in extended precision:
// cos + (sin + sin) as the formula groups it, before the amplitude. Every draw
// of the noise shares it, so a caller synthesising many draws works it out
// once. Allocates nothing.
void fillWaves(int first, int m, std::span<long double> waves);
// A sample from its noise-free part (as fillWaves gives it) and its draw R:
// withNoise(w_i, R, n) == sample(i, m, R, n) bit for bit.
double withNoise(long double waves, std::int32_t R, int n);

} // namespace testsignal
