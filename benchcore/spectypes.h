// The spectrum types the window offers, one row each: the radio item, the
// spectrum chart's caption and Y range, whether a logarithmic Y axis is
// offered and where it starts, the column name of exported data, and the
// engine read-out that gives line j's value. A new quantity is one new row.
#pragma once

#include "fourier/fastfourier.h"

#include <array>
#include <cstddef>

struct TSpecType
{
    const char* Item;
    const char* Caption;
    // Lower case with underscores, for data columns and file names.
    const char* Quantity;
    double RangeLow;
    double RangeHigh;
    bool LogAxis;
    // Low end of the logarithmic axis.
    double LogLow;
    double (*ReadOut)(const TFastFourier& fft, int line);
};

// Low end of the logarithmic axis for a type that is not in the table.
inline constexpr double DefaultLogLow = 0.000001;

// Types 5 and 6 show line j's raw real and imaginary values, held in point j + 1.
inline constexpr std::array<TSpecType, 7> SpecTypes{{
    {"Magnitude", "Magnitude Spectrum", "magnitude", 0, 10, true, 0.0001,
     [](const TFastFourier& f, int j) { return f.MagnitudeAt(j); }},
    {"Power Spectrum", "Power Spectrum", "power_spectrum", 0, 50000, true, 0.000001,
     [](const TFastFourier& f, int j) { return f.PowerAt(j); }},
    {"Phase Angle", "Phase Angle", "phase_angle", -2, 2, false, DefaultLogLow,
     [](const TFastFourier& f, int j) { return f.PhaseAt(j); }},
    {"Cosine Terms", "Cosine Terms", "cosine_terms", -10, 10, false, DefaultLogLow,
     [](const TFastFourier& f, int j) { return f.CosineTermAt(j); }},
    {"Sine Terms", "Sine Terms", "sine_terms", -10, 10, false, DefaultLogLow,
     [](const TFastFourier& f, int j) { return f.SineTermAt(j); }},
    {"Real Spec", "Real Part of Complex Spectrum", "real_spec", -2000, 2000, false, DefaultLogLow,
     [](const TFastFourier& f, int j) { return f.RealPart(j + 1); }},
    {"Imag Spec", "Imaginary Part of Complex Spectrum", "imag_spec", -2000, 2000, false,
     DefaultLogLow, [](const TFastFourier& f, int j) { return f.ImagPart(j + 1); }},
}};

// Y range of the spectrum chart for each spectrum type (RGSpecType's index).
struct TSpecTypeRange
{
    double RangeLow;
    double RangeHigh;
};

inline constexpr std::array<TSpecTypeRange, SpecTypes.size()> SpecTypeRanges = [] {
    std::array<TSpecTypeRange, SpecTypes.size()> ranges{};
    for (std::size_t t = 0; t < SpecTypes.size(); ++t)
        ranges[t] = {SpecTypes[t].RangeLow, SpecTypes[t].RangeHigh};
    return ranges;
}();

inline constexpr bool isSpecType(int t)
{
    return t >= 0 && t < int(SpecTypes.size());
}
