// CurvePaths turns a chart's item list into vector paths, the counterpart of
// CurveArtist for output that keeps lines as lines (SVG). The same maps and
// the same cut at the plot area's border give the same picture, without the
// rounding to whole pixels.
#pragma once

#include "rchart/chartitem.h"
#include "rchart/scalemap.h"

#include <QRect>

#include <span>

class QPainter;

class CurvePaths
{
public:
    // Draws one path per curve with a one-pixel cosmetic pen: a curve is a
    // run of LineTo items of one colour; a MoveTo or a change of colour
    // starts the next one. The pen starts at the data point (0, 0). The maps
    // give pixels counted from plot's top-left pixel, whose centre is the
    // painter's point plot.topLeft() + (0.5, 0.5). Within a curve, parts
    // outside plot are cut away and a NaN point lifts the pen until the next
    // point that is not NaN; infinities run to the border, as in the raster.
    static void draw(QPainter& painter, std::span<const ChartItem> items, const ScaleMap& xMap,
                     const ScaleMap& yMap, const QRect& plot);
};
