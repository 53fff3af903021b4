// What the parts of ComparisonView share: a window of its list, with the
// curves worked out when it is first shown.
#pragma once

#include "comparison/comparisonview.h"

#include <optional>
#include <vector>

struct ComparisonView::Entry
{
    fourier::WindowSpec spec;
    QString name;
    AppliedWindow applied;
    std::vector<long double> weights;
    // Bench windows stay; the ones the user adds may be removed.
    bool removable = false;
    // A designed window's figures, of its weights before the engine rounds
    // them to double; the bench windows' come from the comparison.
    std::optional<fourier::WindowFigures> figures;
    // Index into the curve palette while shown in the charts, else -1.
    int colour = -1;
    // The curves, worked out when the window is first shown.
    std::vector<double> shape;
    std::vector<double> response;
};
