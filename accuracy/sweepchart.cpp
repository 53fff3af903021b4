/*
 * Plots RMSE curves, one for each window of the first result and one for the bound. draw() has
 * curveOf() sort the levels into joined points and dashed bias lines, fit() derives common ranges
 * from all the curves together, and drawCurve() then paints each one. Fitting comes before
 * painting because the sizes of crosses and dashes are shares of the fitted ranges.
 */
#include "accuracy/sweepchart.h"

#include "estimation/cramerrao.h"
#include "rchart/rchart.h"
#include "studies/studysource.h"
#include "widgetkit/curvepalette.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace sweepchart {
namespace {

// A cross spans this share of each axis; a dash and its gap this share of X.
constexpr double kMarkShare = 1.0 / 60;
constexpr int kDashes = 30;
// Half the X span around a lone point.
constexpr double kLoneHalfSpan = 5;

struct Point
{
    double x;
    double y;
};

// What curveOf() collects for one legend entry. Points keep the order of the results, and each y
// in points and levels is above 0, which fit() relies on when it takes logarithms.
struct Curve
{
    TColor colour;
    std::vector<Point> points;
    // Noise-free biases, drawn as dashed lines.
    std::vector<double> levels;
};

// The component's summary in a window's result; null when it is not there.
const ComponentAccuracy* componentOf(const WindowAccuracy& window, int index)
{
    // Matched by the index member, not by position. A level without the component gives null, and
    // curveOf() skips that level.
    const auto found =
        std::find_if(window.components.begin(), window.components.end(),
                     [index](const ComponentAccuracy& c) { return c.index == index; });
    return found == window.components.end() ? nullptr : &*found;
}

// One curve over the levels: value(c) where positive, c the component's
// summary under the window picked by pick.
template <class Pick, class Value>
Curve curveOf(TColor colour, std::span<const StudyResult> results, int component, Axis axis,
              Pick pick, Value value, bool withBias)
{
    Curve curve{colour, {}, {}};
    for (const StudyResult& level : results) {
        const ComponentAccuracy* c = componentOf(pick(level), component);
        if (!c)
            continue;
        if (noisy(level)) {
            const double y = value(*c);
            // Zero has no place on a logarithmic axis and would send log10 in fit() to minus
            // infinity. A NaN fails this test as well.
            if (y > 0)
                curve.points.push_back({xOf(axis, *c, level), y});
        } else if (withBias && std::abs(c->line.bias) > 0) {
            // The axis shows size only, so the sign is dropped: biases of -0.02 and 0.02 give the
            // same line.
            curve.levels.push_back(std::abs(c->line.bias));
        }
    }
    return curve;
}

// The Y limits are powers of ten with yHigh at least ten times yLow, so the ratio drawCross()
// takes is finite and above 1.
struct Ranges
{
    double xLow;
    double xHigh;
    double yLow;
    double yHigh;
};

// Whole decades around every y; the points' x, a lone x in the middle of
// its own span. Empty when nothing is drawn.
std::optional<Ranges> fit(const std::vector<Curve>& curves, TRChart& chart)
{
    // Starting from the wrong ends lets the first value replace both limits. If no curve has a
    // point, xLow stays above xHigh, which is tested below.
    double xLow = std::numeric_limits<double>::infinity();
    double xHigh = -xLow;
    double yLow = std::numeric_limits<double>::infinity();
    double yHigh = 0;
    for (const Curve& curve : curves) {
        for (const Point& p : curve.points) {
            xLow = std::min(xLow, p.x);
            xHigh = std::max(xHigh, p.x);
            yLow = std::min(yLow, p.y);
            yHigh = std::max(yHigh, p.y);
        }
        for (double y : curve.levels) {
            yLow = std::min(yLow, y);
            yHigh = std::max(yHigh, y);
        }
    }
    // As stored y values are positive, a yHigh still at 0 means there is neither a point nor a
    // bias line to fit.
    if (!(yHigh > 0))
        return std::nullopt;
    // Only dashed lines are present, so there is no X to fit and the chart keeps its current span.
    if (xLow > xHigh) {
        xLow = chart.Scale1X().RangeLow();
        xHigh = chart.Scale1X().RangeHigh();
    } else if (xLow == xHigh) {
        // A single x would leave a span of zero width; a lone 40 becomes 35 to 45.
        xLow -= kLoneHalfSpan;
        xHigh += kLoneHalfSpan;
    }
    // Values from 0.003 to 0.2 give 0.001 to 1. If all of them are exactly 0.01, floor and ceil
    // meet, and the bottom * 10 below still leaves one decade, 0.01 to 0.1.
    const double bottom = std::pow(10.0, std::floor(std::log10(yLow)));
    const double top = std::max(std::pow(10.0, std::ceil(std::log10(yHigh))), bottom * 10);
    return Ranges{xLow, xHigh, bottom, top};
}

void drawCross(TRChart& chart, Point p, const Ranges& r)
{
    const double dx = (r.xHigh - r.xLow) * kMarkShare;
    // On a logarithmic axis equal lengths are equal factors, so the vertical arm multiplies and
    // divides where the horizontal one adds and subtracts. Over 0.001 to 1 the factor is
    // 1000^(1/60), about 1.12.
    const double fy = std::pow(r.yHigh / r.yLow, kMarkShare);
    chart.PenMoveTo(p.x - dx, p.y);
    chart.PenDrawTo(p.x + dx, p.y);
    chart.PenMoveTo(p.x, p.y / fy);
    chart.PenDrawTo(p.x, p.y * fy);
}

void drawDashes(TRChart& chart, double y, const Ranges& r)
{
    // Each cell is half dash and half gap: over X from 0 to 60 a cell is 2 wide, with dashes at 0
    // to 1, 2 to 3 and so on up to 58 to 59.
    const double width = (r.xHigh - r.xLow) / kDashes;
    for (int k = 0; k < kDashes; ++k) {
        chart.PenMoveTo(r.xLow + k * width, y);
        chart.PenDrawTo(r.xLow + (k + 0.5) * width, y);
    }
}

void drawCurve(TRChart& chart, const Curve& curve, const Ranges& r)
{
    chart.SetDataColor(curve.colour);
    if (curve.points.size() == 1)
        drawCross(chart, curve.points.front(), r);
    // The size test keeps a lone point, already drawn as a cross, out of this loop. Points are
    // joined in the order of the results, without sorting by x.
    for (std::size_t k = 0; curve.points.size() > 1 && k < curve.points.size(); ++k) {
        const Point p = curve.points[k];
        k == 0 ? chart.PenMoveTo(p.x, p.y) : chart.PenDrawTo(p.x, p.y);
    }
    for (double y : curve.levels)
        drawDashes(chart, y, r);
}

} // namespace

bool noisy(int n)
{
    return testsignal::noise(n).spread > 0;
}

bool noisy(const StudyResult& level)
{
    if (!level.source)
        return noisy(level.noise);
    return studysource::noiseVariance(*level.source) > 0;
}

double xOf(Axis axis, const ComponentAccuracy& component, const StudyResult& level)
{
    if (!level.source)
        return xOf(axis, component, level.noise);
    // A level with a source still sits at its level number here; only the SNR axis needs the
    // source's own variance.
    if (axis == Axis::NoiseLevel)
        return double(level.noise);
    return cramerrao::snrDb(component.truth.amplitude, studysource::noiseVariance(*level.source));
}

double xOf(Axis axis, const ComponentAccuracy& component, int n)
{
    // The SNR is infinite where the noise has no spread. curveOf() asks for x only at noisy
    // levels, which keeps that infinity out of the fitted range.
    return axis == Axis::SnrDb ? cramerrao::snrDb(component.truth, n) : double(n);
}

QString caption(Axis axis)
{
    return axis == Axis::SnrDb
               ? QStringLiteral("Frequency RMSE (lines) over SNR (dB); dashed: bias without noise")
               : QStringLiteral(
                     "Frequency RMSE (lines) over noise level n; dashed: bias without noise");
}

QString curveName(const WindowAccuracy& row)
{
    const QString window = QString::fromStdString(row.name);
    if (row.estimator == EstimatorKind::ratio)
        return window;
    return window + QStringLiteral(" / ") +
           QString::fromLatin1(estimatorkind::name(row.estimator).data());
}

void draw(TRChart& chart, std::span<const StudyResult> results, int component, Axis axis)
{
    chart.ClearPlot();
    chart.SetCaption(caption(axis));
    std::vector<Curve> curves;
    std::vector<LegendEntry> legend;
    // The first result decides the windows, and the same position w is then read from every level,
    // so later results need at least as many windows in the same order.
    const std::size_t windows = results.empty() ? 0 : results.front().windows.size();
    for (std::size_t w = 0; w < windows; ++w) {
        const TColor colour = curvepalette::colour(w);
        legend.push_back({curveName(results.front().windows[w]), colour});
        curves.push_back(curveOf(
            colour, results, component, axis,
            [w](const StudyResult& level) -> const WindowAccuracy& { return level.windows[w]; },
            [](const ComponentAccuracy& c) { return c.line.rmse; }, true));
    }
    if (windows > 0) {
        legend.push_back({QStringLiteral("\u221aCRB"), curvepalette::kBoundColour});
        // One bound curve serves all windows and is read from the first. The bound is a variance,
        // so its root is taken to compare with the RMSE, and withBias is false so that noise-free
        // levels add no dashes in its colour.
        curves.push_back(curveOf(
            curvepalette::kBoundColour, results, component, axis,
            [](const StudyResult& level) -> const WindowAccuracy& { return level.windows.front(); },
            [](const ComponentAccuracy& c) { return std::sqrt(c.line.bound); }, false));
    }
    chart.SetLegend(std::move(legend));
    // With nothing to fit, both scales stay as they were and the cleared plot is still refreshed.
    if (const std::optional<Ranges> r = fit(curves, chart)) {
        chart.Scale1Y().SetRange(r->yLow, r->yHigh);
        chart.Scale1X().SetRange(r->xLow, r->xHigh);
        for (const Curve& curve : curves)
            drawCurve(chart, curve, *r);
    }
    chart.RefreshPlot();
}

} // namespace sweepchart
