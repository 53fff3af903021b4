// What an accuracy study is asked for and what it answers: plain data shared
// by AccuracyStudy, AccuracySweep and whoever shows their results.
//
// Units: frequency errors in spectral lines of the N-point transform,
// amplitude errors in percent of the component's true amplitude; bounds in
// those units squared.
#pragma once

#include "benchcore/testsignal.h"
#include "estimation/estimatorkind.h"
#include "fourier/windowspec.h"
#include "studies/errortally.h"
#include "studies/studytally.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace study {

inline constexpr int kMinDraws = 10;
inline constexpr int kMaxDraws = 100000;
inline constexpr int kDefaultDraws = 1000;
} // namespace study

// Whole chunks first .. end-1 of a study's draws, AccuracyStudy::kChunkDraws
// draws each (the last may be shorter): a part of a study split across
// processes or machines.
struct ChunkRange
{
    int first = 0;
    int end = 0;

    int size() const { return end - first; }
    friend bool operator==(const ChunkRange&, const ChunkRange&) = default;
};

// A tone list as a study's signal, kept in the text forms the user gave
// (signalsource.h), with its N and sample rate: what a shard carries and a
// merge rebuilds the tones from. Tones without a phase take a fresh random
// phase in every draw (DefaultPhase::random).
struct StudySource
{
    std::string tones;
    // none, uniform:N or gaussian:SIGMA.
    std::string noiseModel = "none";
    // BITS[:FULLSCALE]; empty for no quantiser.
    std::string quantize;
    int size = testsignal::kSamples;
    double sampleRate = 1000;

    friend bool operator==(const StudySource&, const StudySource&) = default;
};

struct StudySettings
{
    // Noise level n and harmonic m of the test signal, 0 .. 100. Not read
    // for a tone list, whose noise is its own.
    int noise = 0;
    int harmonic = 0;
    // The signal: the bench's test signal when empty, else this tone list
    // (its components are the listed tones).
    std::optional<StudySource> source;
    // The bench's windows are applied by the engine's ordinal, exactly as the
    // main window applies them; None weights nothing; the designed windows go
    // in as fwUserDef with their weights rounded to double
    // (windowedtransform::appliedWindow). By default the bench's eight.
    std::vector<fourier::WindowSpec> windows = [] {
        const auto bench = fourier::benchWindowSpecs();
        return std::vector<fourier::WindowSpec>(bench.begin(), bench.end());
    }();
    // The estimators each window's spectrum is measured with, all on the one
    // transform per window and draw; the panel's ratio by default.
    std::vector<EstimatorKind> estimators{EstimatorKind::ratio};
    // Independent noise draws K, kMinDraws .. kMaxDraws.
    int draws = study::kDefaultDraws;
    // With the draw number, all the noise depends on.
    std::uint64_t seed = 0;
    // Worker threads; 0 for one per core. The results do not depend on it.
    int threads = 0;
    // Only these chunks of the draws, for a part of a split study; all of
    // them when empty.
    std::optional<ChunkRange> part;
};

struct ComponentAccuracy
{
    // Index in testsignal::components(m) (in the tone list, for a tone
    // list's study), its truth and its true line.
    int index = 0;
    testsignal::Component truth{};
    double trueLine = 0;
    // How the records name a listed tone (studysource::componentName); empty
    // for the test signal's components, named by their truth.
    std::string name;
    // Draws whose spectrum gave the estimator nothing to measure; they are
    // in neither summary.
    std::int64_t misses = 0;
    ErrorSummary line;
    ErrorSummary amplitude;
};

// One window and estimator of a study.
struct WindowAccuracy
{
    fourier::WindowSpec window{};
    std::string name;
    EstimatorKind estimator = EstimatorKind::ratio;
    // The study's components (present and not overlapping), in index order.
    std::vector<ComponentAccuracy> components;
};

struct StudyResult
{
    // For a tone list: the uniform model's range N (0 for another model).
    int noise = 0;
    int harmonic = 0;
    // The study's tone list, its noise model at this level; empty for the
    // bench's test signal.
    std::optional<StudySource> source;
    // Draws asked for, and those the summaries cover: draws 0 .. drawsUsed-1
    // exactly. Equal unless the study was cancelled; a cancelled study's
    // summaries cover the longest run of whole chunks finished from draw 0
    // (from the part's first chunk, for a part, whose drawsUsed counts the
    // part's draws only; a merge of parts with chunks missing counts those
    // it has).
    int draws = 0;
    int drawsUsed = 0;
    bool cancelled = false;
    // Window by window, each window's estimators in the settings' order
    // (row w * estimators + e).
    std::vector<WindowAccuracy> windows;
    // A part's chunks (StudySettings::part): their range and, in chunk order,
    // each chunk's own tally, which a merge adds in the whole study's order;
    // the summaries then cover the part's draws only. Empty for a whole study.
    ChunkRange part;
    std::vector<StudyTally> chunkTallies;
};

struct StudyProgress
{
    // Draws synthesised and measured so far, of total.
    int done = 0;
    int total = 0;
};
