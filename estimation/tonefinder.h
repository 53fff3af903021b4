// The tones in a spectrum: its largest peaks above the noise floor, each
// placed and sized by the bench's tone estimator (ToneEstimator, the one
// call site here), and none that is only a side lobe of a larger one.
//
// The spectrum is given as line magnitudes 0 .. N/2 on the engine's
// MagnitudeAt scale (one transform's, or an average's root mean power, as
// SpectrumAverage gives them), with the weights of the window applied.
#pragma once

#include "estimation/toneestimator.h"
#include "estimation/turnedresponse.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

struct FoundTone
{
    // Fractional line of the N-point spectrum.
    double line;
    // On the samples' scale: a sinusoid's amplitude.
    double amplitude;
};

class ToneFinder
{
public:
    // Most tones find() answers.
    static constexpr std::size_t kMaxTones = 16;

    // weights: the N weights applied (N a power of two of at least 8),
    // coherentGain their mean. Throws std::invalid_argument as
    // ToneEstimator does.
    ToneFinder(std::span<const long double> weights, double coherentGain);

    // The tones, largest first, found one at a time as CLEAN finds them:
    // each found tone's leakage through the window's response is taken off
    // the spectrum, and the next tone is the largest local peak of what is
    // left, provided that
    //   - its power exceeds the noise floor's threshold (below), and
    //   - the spectrum there is at least twice (6 dB) the leakage of the
    //     tones already found, so no side lobe of theirs counts as a tone.
    // Its estimate is made on what is left, must be valid and more than
    // half a line from a tone already found. DC (line 0, when it stands
    // above the threshold and twice the leakage there) is a component of
    // its own, taken in its turn: its lobe is taken off like a tone's, so
    // no side of it is found as a tone; it is not among the tones. Leakage is the window's exact
    // response within kReach lines of a tone (for windows of 8192 weights
    // or more, TurnedResponse's) and its largest far side lobe beyond.
    //
    // Noise floor: in one spectrum of white noise a line's power is
    // exponential, its mean the median / ln 2; the threshold is that mean
    // times ln(100 L) for L lines, which a line of pure noise crosses with a
    // chance of 1 in 100 L: about one spurious tone in a hundred spectra (an
    // average crosses it less often still).
    //
    // Format floor: a tone of amplitude at or below floor is not one; the
    // samples' format makes such tones by its own rounding
    // (Recording::formatFloor).
    std::vector<FoundTone> find(std::span<const double> magnitudes, double floor = 0) const;

    // Lines from a tone within which its leakage is the exact response.
    static constexpr int kReach = 32;

private:
    double noiseThreshold(std::span<const double> magnitudes) const;
    void addLeakage(const FoundTone& tone, std::span<double> leakage) const;
    void loadSpectrum(std::span<const double> magnitudes) const;

    std::vector<long double> m_weights;
    // Long windows' responses about a tone, all from one transform.
    std::unique_ptr<TurnedResponse> m_turned;
    // The largest response more than kReach lines off, with 1 dB to spare
    // for the grid it is sampled on.
    double m_farResponse = 0;
    ToneEstimator m_estimator;
    // The estimator reads a spectrum through an engine's read-outs; the
    // magnitudes are put on this one so that MagnitudeAt gives them back.
    mutable TFastFourier m_engine;
};
