// The four-parameter sine fit of IEEE Std 1057 on time samples: frequency,
// amplitude, phase and offset by least squares, and SINAD and ENOB from what
// the fit leaves. It knows no window, so it checks the spectral figures
// (dynamicfigures.h) by another road.
//
// The start is the peak of a Hann-weighted transform of the samples (zero
// padded to a power of two), placed between lines by a parabola through the
// logarithms of its three magnitudes: within a few hundredths of a line, well
// inside the range the Gauss-Newton steps converge from. Time is counted
// from the record's middle, which keeps the normal equations well
// conditioned; the phase is reported at the first sample. Sums are formed in
// long double.
#pragma once

#include "converter/dynamicfigures.h"

#include <optional>
#include <span>
#include <string>

struct SineFitSettings
{
    double sampleRate = 1.0; // Hz
    // Amplitude of a full-scale sine, in the samples' units.
    double fullScale = 1.0;
    // A start for the frequency, in Hz; empty: from the samples' transform.
    std::optional<double> frequencyHz;
};

struct SineFit
{
    // Empty when the fit converged on a tone; otherwise the figures below
    // are not measurable with this reason and the parameters are 0.
    std::string failure;
    // clippingReason of the samples: empty unless they are clipped; the
    // figures are given all the same (they are the clipped signal's).
    std::string clipping;
    // x[n] ~ amplitude cos(2 pi frequencyHz n / sampleRate + phase) + offset.
    double frequencyHz = 0;
    double amplitude = 0;
    double phase = 0; // radians, at the first sample
    double offset = 0;
    double residualRms = 0;
    int iterations = 0;
    Figure amplitudeDbfs;
    Figure sinadDb;
    Figure enobBits;
};

// Most Gauss-Newton steps taken before the fit is called unconverged.
inline constexpr int kSineFitIterations = 40;
// Fewest samples fitted.
inline constexpr std::size_t kSineFitMinSamples = 16;

// Throws std::invalid_argument for a sample rate or full scale that is not
// positive and finite, or a start frequency outside 0 .. sampleRate / 2.
// Data that allow no fit (too few samples, a sample that is not finite, no
// tone standing 10 dB over the residual, a tone at DC or Nyquist, no
// convergence) give SineFit::failure.
SineFit fitSine(std::span<const double> samples, const SineFitSettings& settings);
