// What the window's controls mean for one cycle, taken from them once so that
// the panel and the export read meanings rather than widget states. The
// sliders run backwards (top = highest value), and only sliderMeaning knows.
#pragma once

#include "benchcore/testsignal.h"

struct BenchSettings
{
    // Noise level n and harmonic m of the test signal, 0 .. kMaxRange.
    int noise = 0;
    int harmonic = 0;
    // The window list's item index; -1 when nothing is selected.
    int windowItem = -1;
    // The spectrum type's item index; -1 when no type is selected.
    int specType = -1;
    // The logarithmic axis is asked for and the selected type allows it.
    bool logY = false;

    friend bool operator==(const BenchSettings&, const BenchSettings&) = default;
};

// The value a slider at position stands for: the bar's top end gives the most.
constexpr int sliderMeaning(int position)
{
    return testsignal::kMaxRange - position;
}
