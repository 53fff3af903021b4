// What every worker of one accuracy study reads and none changes: the
// settings' windows, the noise-free part of the signal and the windows'
// measurements (worked out once per study, or once per sweep), and the
// components to estimate with their bounds.
#pragma once

#include "benchcore/windowedtransform.h"
#include "estimation/measurement.h"
#include "sources/signalsource.h"
#include "studies/studyresult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct StudyComponent
{
    // Index in testsignal::components(m), or in the study's tone list.
    int index;
    testsignal::Component truth;
    double trueLine;
    // Cramér–Rao bounds (lines^2, percent^2) at the study's noise level.
    double lineBound;
    double amplitudeBound;
    // A listed tone's name in the records; empty for the test signal's.
    std::string name = {};
};

struct StudyPlan
{
    int noise = 0;
    int harmonic = 0;
    std::uint64_t seed = 0;
    // The tone list every draw is synthesised from (DrawKey{seed, draw}) and
    // its tones, measured instead of the test signal; null for the bench.
    std::shared_ptr<const signalsource::ToneSource> source;
    std::vector<signalsource::TrueTone> tones;
    std::vector<fourier::WindowSpec> windows;
    std::vector<EstimatorKind> estimators{EstimatorKind::ratio};
    // Per window: what the engine applies for it at the study's N, its
    // weights formed once.
    std::vector<PreparedWindow> prepared;
    // testsignal::fillWaves for samples 1 .. kSamples.
    std::vector<long double> waves;
    std::vector<StudyComponent> components;
    // One Measurement per window with its response table already worked out
    // (which costs more than a hundred draws; the estimates alone, no
    // figures): each worker starts from a copy. Null: each worker works them
    // out itself.
    std::shared_ptr<const std::vector<Measurement>> measurements;

    // N: the tone list's, else the bench's kSamples.
    int size() const { return source ? source->size() : testsignal::kSamples; }
};
