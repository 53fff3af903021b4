// The Accuracy page's chart: each window's frequency RMSE of one component
// against the noise level, or against the component's SNR in dB, beside the
// Cramér–Rao bound (as a standard deviation), on a logarithmic RMSE axis.
//
// Only levels whose noise has a spread are points of a curve. A level
// without (noise level 0 or 1: the noise term is then constant) has no SNR
// and is no data point on a noise axis either: its frequency bias, which is
// all the error there is, is drawn as a dashed horizontal line across the
// chart in the window's colour, joined to nothing. A curve of one point (a
// single study, or one noisy level) is drawn as a cross.
//
// Colours are curvepalette's, by window order; the bound has kBoundColour.
#pragma once

#include "studies/studyresult.h"

#include <span>

class TRChart;

namespace sweepchart {

enum class Axis { NoiseLevel, SnrDb };

// Whether the noise at level n has a spread, so that the level is a point.
bool noisy(int n);
// Where a level sits on the X axis for a component: n, or
// cramerrao::snrDb(component.truth, n).
double xOf(Axis axis, const ComponentAccuracy& component, int n);
// The same for a level's result: a tone list's by its own noise (its
// quantiser's counted in), its noise level the uniform model's range.
bool noisy(const StudyResult& level);
double xOf(Axis axis, const ComponentAccuracy& component, const StudyResult& level);
// The caption for the axis.
QString caption(Axis axis);

// Draws the results' curves of the component with that index (as in
// ComponentAccuracy::index), names them in the legend, fits the ranges to
// whole decades of RMSE and to the points' X, and refreshes the chart.
// Empty results leave the chart empty with its ranges as they were.
// A curve's legend name: the window, and "/ estimator" unless it is ratio.
QString curveName(const WindowAccuracy& row);

void draw(TRChart& chart, std::span<const StudyResult> results, int component, Axis axis);

} // namespace sweepchart
