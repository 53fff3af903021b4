// One synthesis of a signal source and its spectrum under a window, made the
// one way the command line (export, measure, dynamic) and the signal view
// make it, so that the two give the same numbers for the same settings:
// draw 0 of seed 0, weighted and transformed exactly as the bench's cycle
// transforms (windowedtransform), and the converter figures read from the
// transform's own line powers.
#pragma once

#include "converter/dynamicfigures.h"
#include "fourier/fastfourier.h"
#include "fourier/windowspec.h"
#include "sources/signalsource.h"

#include <cstddef>
#include <vector>

namespace sourcespectrum {

struct Synthesis
{
    // The source's size() samples, before weighting.
    std::vector<double> samples;
    // The samples as the window weighted them for the transform.
    std::vector<double> weighted;
    // How many of them the quantiser clipped.
    std::size_t clipped = 0;
    // Of size() points, under the window, holding the samples' spectrum.
    TFastFourier fft;
};

// Draw 0 of seed 0 of source into samples (resized to its N); answers how
// many samples the quantiser clipped.
std::size_t draw(const signalsource::SignalSource& source, std::vector<double>& samples);

// Synthesises draw 0 of seed 0 of source into out and transforms it under
// window. A bench source on the cycle's generator reads RandomState as it
// finds it: whoever wants the window's first cycle resets it first. Throws
// std::invalid_argument for a window that cannot be formed at the source's
// N; faults raise as the transform raises them.
void synthesise(const signalsource::SignalSource& source, const fourier::WindowSpec& window,
                Synthesis& out);

// Lines 0 .. N/2 of fft's spectrum in PowerAt's scale, which DynamicAnalyzer
// reads.
std::vector<double> powers(const TFastFourier& fft);
// The weights fft's window applied, in extended precision.
std::vector<long double> weights(const TFastFourier& fft);

// The converter figures of synthesis's spectrum. Throws as DynamicAnalyzer
// does.
DynamicFigures figures(const Synthesis& synthesis, const DynamicSettings& settings);
// The same with an analyzer made already for weights(synthesis.fft).
DynamicFigures figures(const DynamicAnalyzer& analyzer, const Synthesis& synthesis,
                       const DynamicSettings& settings);

} // namespace sourcespectrum
