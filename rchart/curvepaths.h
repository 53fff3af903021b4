// CurvePaths turns a chart's item list into vector paths, the counterpart of
// CurveArtist for output that keeps lines as lines (SVG). The same maps and
// the same cut at the plot area's border give the same picture, without the
// rounding to whole pixels.
#pragma once

#include "rchart/chartitem.h"
#include "rchart/scalemap.h"

#include <QSizeF>

#include <span>

class QPainter;

class CurvePaths
{
public:
    // Draws one path per curve with a one-pixel cosmetic pen: a curve is a
    // run of LineTo items of one colour; a MoveTo or a change of colour
    // starts the next one. The pen starts at the data point (0, 0). Within a
    // curve, parts outside the area from (0, 0) to size - (1, 1) are cut away
    // and a non-finite point lifts the pen until the next finite one. The
    // maps give coordinates of pixel centres in painter units; pixel (0, 0)'s
    // centre is the painter's point (0.5, 0.5).
    static void draw(QPainter& painter, std::span<const ChartItem> items, const ScaleMap& xMap,
                     const ScaleMap& yMap, QSizeF size);
};
