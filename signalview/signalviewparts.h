// What the parts of SignalView share: the Source box's items, the figures
// panel's rows, and what one refresh works out before any of it is shown.
#pragma once

#include "signalview/signalview.h"

#include <cstdint>
#include <string>
#include <vector>

namespace signalviewparts {

// The Source box's items.
enum SourceItem { kRecordingItem, kToneListItem };

// The panel's rows, in the order of fftbench dynamic's table.
enum FigureRow {
    kSnr,
    kSinad,
    kThd,
    kSfdr,
    kSfdrHz,
    kEnob,
    kFloorPerLine,
    kFloorPerHz,
    kFundamentalHz,
    kFundamentalDbfs,
    kLeakage,
    kFigureRows
};

} // namespace signalviewparts

// What one refresh works out, before any of it is shown.
struct SignalView::Shown
{
    std::vector<toneslist::ReportedTone> tones;
    std::vector<double> magnitudes;
    std::size_t averages = 1;
    double coherentGain = 1;
    DynamicFigures figures;
    SineFit fit;
    std::string clipping;
    std::vector<double> samples;
    std::uint64_t start = 0;
    double sampleRate = 1;
    double fullScale = 1;
    bool defaultWindow = false;
};
