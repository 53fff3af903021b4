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
// The noise axis measures what the results vary: the noise level n (the
// bench's, or the range N of a tone list's uniform:N), or for a tone list
// with any other noise (gaussian:SIGMA, or only a quantiser's) the noise's
// RMS σ per sample, its quantiser's counted in.
//
// The legend sits in the top-right corner over a band of whole decades
// added above the curves for it, so that it covers none of them at the
// chart's present size; draw again after a resize.
//
// Colours are curvepalette's, by window order; the bound has kBoundColour.
#pragma once

#include "studies/studyresult.h"

#include <span>

class TRChart;

namespace sweepchart {

enum class Axis { NoiseLevel, SnrDb };
// What Axis::NoiseLevel measures for a result (see above).
enum class NoiseMeasure { Level, Rms };

// Whether the noise at level n has a spread, so that the level is a point.
bool noisy(int n);
// Where a level sits on the X axis for a component: n, or
// cramerrao::snrDb(component.truth, n).
double xOf(Axis axis, const ComponentAccuracy& component, int n);
// The same for a level's result: a tone list's by its own noise (its
// quantiser's counted in), its noise level the uniform model's range or the
// noise's RMS (noiseMeasure).
bool noisy(const StudyResult& level);
double xOf(Axis axis, const ComponentAccuracy& component, const StudyResult& level);
NoiseMeasure noiseMeasure(const StudyResult& level);
// The caption for the axis, and its name in a list of axes.
QString caption(Axis axis, NoiseMeasure measure = NoiseMeasure::Level);
QString axisName(Axis axis, NoiseMeasure measure = NoiseMeasure::Level);

// Draws the results' curves of the component with that index (as in
// ComponentAccuracy::index), names them in the legend, fits the ranges to
// whole decades of RMSE and to the points' X, and refreshes the chart.
// Empty results leave the chart empty with its ranges as they were.
// A curve's legend name: the window, and "/ estimator" unless it is ratio.
QString curveName(const WindowAccuracy& row);

void draw(TRChart& chart, std::span<const StudyResult> results, int component, Axis axis);

// The chart's height at which its legend's band takes at most half of the
// plot, so that the curves keep the other half; 0 without a legend.
int heightForLegend(const TRChart& chart);

} // namespace sweepchart
