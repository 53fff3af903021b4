// The tones found in an (averaged) spectrum as every output reports them:
// line, frequency in hertz, amplitude and level in dBFS; and which of a
// signal's known tones they are.
#pragma once

#include "estimation/tonefinder.h"
#include "sources/signalsource.h"
#include "sources/spectrumaverage.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace toneslist {

struct ReportedTone
{
    // Fractional line of the N-point spectrum.
    double line;
    double frequencyHz;
    // On the samples' scale (a sinusoid's amplitude).
    double amplitude;
    // 20 log10(amplitude / fullScale).
    double levelDbfs;
};

// The tones ToneFinder finds in average's spectrum, largest first, for
// samples taken sampleRate times a second with fullScale as 0 dBFS, none of
// them at or below formatFloor (Recording::formatFloor of a file's samples).
std::vector<ReportedTone> found(const SpectrumAverage& average, double sampleRate, double fullScale,
                                double formatFloor = 0);
// The same with a finder made already for average's window (its response
// tables cost as much as a long average: a caller may make it meanwhile).
std::vector<ReportedTone> found(const ToneFinder& finder, const SpectrumAverage& average,
                                double sampleRate, double fullScale, double formatFloor = 0);
// A finder for average's window, as found() makes one.
std::unique_ptr<ToneFinder> finderFor(const SpectrumAverage& average);

// A known tone is found when a found tone lies within this many lines.
inline constexpr double kMatchLines = 1.0;

// For each of truth (in its order), the index into found of the tone that is
// it, or empty when it was not found. The largest known tones choose first,
// each the nearest found tone within kMatchLines not yet taken.
std::vector<std::optional<std::size_t>> match(std::span<const signalsource::TrueTone> truth,
                                              std::span<const ReportedTone> found);

} // namespace toneslist
