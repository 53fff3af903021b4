// Single-tone estimation from a windowed spectrum: where exactly a sinusoid
// lies between two spectral lines, and its amplitude, using the response of
// the window that was applied rather than a fixed interpolation curve.
//
// The spectrum is read through TFastFourier::MagnitudeAt, on whose scale a
// sinusoid of amplitude A exactly on a line reads A times the window's
// coherent gain. Pure: no widgets; the estimator keeps only its window's
// response table and never changes the engine.
//
// The table's entries are worked out when first read, not when the
// estimator is made: an estimate reads a few dozen of its 513, and a short
// run (a shard of a study, a cycle after the window changed) would otherwise
// spend more on the table than on its estimates. Entries hold the same bits
// either way, and estimators may be read from several threads at once. The
// tables of the bench's eight windows at the test signal's size are made
// when the program is built (ratiotables.h), and are whole from the start.
#pragma once

#include "fourier/fastfourier.h"
#include "fourier/windowfigures.h"

#include <atomic>
#include <memory>
#include <span>

class ToneEstimator
{
public:
    // Tables the response of the window with these weights (as
    // TFastFourier::WindowWeights gives them). Throws std::invalid_argument
    // for weights fourier::windowFigures rejects.
    explicit ToneEstimator(std::span<const long double> weights);
    // The same, with the weights' figures already worked out (as
    // fourier::windowFigures gives them), so they are not computed twice.
    ToneEstimator(std::span<const long double> weights, const fourier::WindowFigures& figures);
    // The same with only the coherent gain (fourier::windowCoherentGain).
    ToneEstimator(std::span<const long double> weights, double coherentGain);

    struct Estimate
    {
        // False when the spectrum offers no peak to measure (no usable line,
        // or nothing but zeros there); line and amplitude are then 0.
        bool valid;
        // Fractional spectral line.
        double line;
        double amplitude;
    };

    // The tone nearest to nearLine (a fractional line of fft's current size):
    // the largest of the lines within one of it, moved towards its larger
    // neighbour by the offset at which the window's response gives the
    // observed ratio of the two, and its amplitude corrected by the coherent
    // gain and the response at that offset.
    //
    // Precision: the offset is bisected to 2^-41 line, far below the
    // response table's interpolation error, so a tone alone in the spectrum
    // is placed within 1e-5 line. Whatever else reaches the three lines read
    // (noise, other components, a real tone's mirror image) adds its own error.
    Estimate estimate(const TFastFourier& fft, double nearLine) const;

    double coherentGain() const { return m_coherentGain; }
    // Relative response to a tone offset lines from a line (0 .. 1), from the table.
    double response(double offset) const;

private:
    // The offset in 0 .. 1/2 at which response(1 - d) / response(d) = ratio.
    double offsetForRatio(double ratio) const;

    struct Table;
    double entry(std::size_t j) const;

    double m_coherentGain = 0;
    // Shared by copies: what one works out, the others need not.
    std::shared_ptr<Table> m_table;
};
