// A converter's dynamic figures read from a spectrum (IEEE Std 1241): SNR,
// SINAD, THD, SFDR, ENOB, the noise floor and the harmonics, for a one-sided
// power spectrum (one transform or the mean of several) and the weights of
// the window that made it.
//
// Input: power[k] for lines k = 0 .. N/2, in the engine's PowerAt scale
// (|X(k)|^2 + |X(N-k)|^2, over N), where N is the number of weights. Only
// ratios and the sum of the squared weights enter, so any common factor of
// the powers cancels except in the dBFS figures, which take that scale.
//
// Lobe rule: a component at fractional line f owns the lines k with
// |k - f| < the window's first null (WindowFigures::firstNull), its main
// lobe, folded at DC and Nyquist. f is the power centroid of the lobe,
// iterated. Lines owned once are not counted again by a later component.
// Each component's power is its lobe's sum less the noise the lobe holds
// (its lines times the noise per line: the mean of the lines no component
// owns, or where spurs lift that mean, their median over ln 2); the noise
// is that mean times N/2 lines, so it covers the owned lines too. SFDR
// compares raw lobe sums: the harmonics' and the loudest free line's lobe.
// Leakage past the lobe is not added back: it is reported (leakageDbc), and
// the default window keeps it far below the noise of a 20-bit converter.
//
// Default window: Kaiser, beta 24 (defaultDynamicWindow), chosen by
// measuring ideal 8-, 12-, 16- and 20-bit quantisers of a full-scale sine
// at offsets 0, 0.1, 0.25 and 0.5 line with random phase (N = 16384).
// Blackman-Harris (first null at 4 lines) leaks -86 to -96 dBc off a line
// and so reads a 16-bit converter 0.7 to 2.1 bits short and a 20-bit one
// 4.4 to 6.0 bits short. Kaiser with beta 20, 25, 30 and 38 and
// Dolph-Chebyshev 200 dB all leak below what the response in double can
// resolve (about -155 dBc) and read every case within 0.03 bit of the
// quantised signal's own ENOB. Beta 24 keeps side lobes below -190 dB, room
// for 24-bit converters, with a main lobe of 7.7 lines each side, so DC, the
// fundamental and harmonics 2 .. 6 own about 1.2 % of the lines at
// N = 16384 (0.3 % at 65536).
//
// Every figure is a number or the reason it is not measurable; no NaN or
// infinity is ever stored. Bad settings (not data) throw
// std::invalid_argument naming the setting.
#pragma once

#include "fourier/windowfigures.h"
#include "fourier/windowspec.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// A measured value, or why there is none.
struct Figure
{
    double value = 0;
    // Empty when the value was measured.
    std::string reason;

    bool measured() const { return reason.empty(); }
    static Figure of(double value) { return {value, {}}; }
    static Figure notMeasurable(std::string why) { return {0, std::move(why)}; }
};

struct HarmonicRow
{
    int order;
    // Folded below Nyquist: where the harmonic lies in the spectrum.
    double frequencyHz;
    // Negative below the fundamental; not measurable below the noise or where
    // an earlier component owns every line of its lobe.
    Figure levelDbc;
};

struct DynamicSettings
{
    double sampleRate = 1.0; // Hz
    // Amplitude of a full-scale sine, in the samples' units.
    double fullScale = 1.0;
    // Highest harmonic order counted (2 .. kMaxHarmonics).
    int harmonics = 6;
    // The fundamental's frequency in Hz; empty: the largest tone away from DC.
    std::optional<double> fundamentalHz;
};

struct DynamicFigures
{
    // Empty when a fundamental was found; otherwise every figure below is
    // not measurable with this reason and harmonics is empty.
    std::string failure;
    double fundamentalHz = 0;
    Figure fundamentalDbfs;
    Figure snrDb;
    Figure sinadDb;
    // dBc, negative.
    Figure thdDb;
    // dB, positive: the fundamental over the largest spur, found at sfdrHz.
    Figure sfdrDb;
    Figure sfdrHz;
    Figure enobBits;
    Figure noiseFloorDbfsPerLine;
    Figure noiseFloorDbfsPerHz;
    // The fundamental's power outside its lobe (what the window leaks into
    // the noise), in dBc; floored at kLeakageFloorDbc.
    Figure leakageDbc;
    std::vector<HarmonicRow> harmonics;
    // The lobe's half width, in lines (the window's first null).
    double lobeLines = 0;
};

inline constexpr int kMaxHarmonics = 100;
// What the window's response, in double, resolves: leakage below it reads as
// this.
inline constexpr double kLeakageFloorDbc = -150.0;
// A fundamental must stand this far above the noise its lobe holds.
inline constexpr double kToneOverNoiseDb = 10.0;

// The window the figures are meant to be read with (see above).
fourier::WindowSpec defaultDynamicWindow();

// Works out a window's figures once for many spectra of its size.
class DynamicAnalyzer
{
public:
    // Throws std::invalid_argument as fourier::windowFigures does, and for
    // fewer than 16 weights.
    explicit DynamicAnalyzer(std::span<const long double> weights);

    std::size_t size() const { return m_size; }
    const fourier::WindowFigures& windowFigures() const { return m_figures; }

    // power must hold size() / 2 + 1 lines (std::invalid_argument otherwise,
    // and for a sample rate or full scale that is not a positive finite
    // number, harmonics outside 2 .. kMaxHarmonics, or a fundamental that is
    // not a finite frequency in 0 .. sampleRate / 2). Data that allow no
    // measurement (no tone above the noise, a fundamental at DC or Nyquist,
    // too few lines for the lobes, a power that is negative or not finite)
    // give DynamicFigures::failure.
    DynamicFigures analyse(std::span<const double> power, const DynamicSettings& settings) const;

private:
    // The fundamental's power outside its lobe at line f, in dBc.
    double leakageDb(double f) const;

    std::size_t m_size;
    long double m_sumOfSquares;
    fourier::WindowFigures m_figures;
    fourier::WindowResponse m_response;
};

// Whether a capture is clipped: samples at or beyond full scale, more than a
// sine kept below it shows (none) and more than rounding at the rails can
// make. Returns the reason, empty when not clipped. Throws
// std::invalid_argument for a full scale that is not positive and finite.
std::string clippingReason(std::span<const double> samples, double fullScale);
