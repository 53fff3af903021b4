// The one pen walk over a chart's item list, shared by the raster and the
// vector output so that both lift the pen, start it and cut lines alike.
// A template rather than std::function: the callbacks inline into the loop,
// which paints thousands of items per frame without allocating.
#pragma once

#include "rchart/chartitem.h"
#include "rchart/lineclipper.h"
#include "rchart/scalemap.h"

#include <algorithm>
#include <span>

namespace penwalk {

// Keeps far-off points finite so that clipping never meets inf - inf; at this
// distance the cut point stays accurate to far below a pixel.
inline constexpr double kFarPx = 1e12;

inline double limited(double px)
{
    return std::clamp(px, -kFarPx, kFarPx);
}

} // namespace penwalk

// Walks items with a pen that starts down at the data point (0, 0). Each
// LineTo drawn from a down pen first reports its colour, to lineColor(TColor),
// whether or not any of it is visible, so a sink can end its run of one
// colour where the list changes colour; the part inside the clipper then goes
// to piece(x1, y1, x2, y2) in the maps' pixels. Each MoveTo with a place calls
// moved(). An item without a place lifts the pen until the next one that has.
template <class LineColor, class Piece, class Moved>
void walkPen(std::span<const ChartItem> items, const ScaleMap& xMap, const ScaleMap& yMap,
             const LineClipper& clipper, LineColor&& lineColor, Piece&& piece, Moved&& moved)
{
    double penX = penwalk::limited(xMap.toPixel(0.0));
    double penY = penwalk::limited(yMap.toPixel(0.0));
    bool penDown = true;
    for (const ChartItem& item : items) {
        if (!hasPlace(item)) {
            penDown = false;
            continue;
        }
        const double x = penwalk::limited(xMap.toPixel(item.x));
        const double y = penwalk::limited(yMap.toPixel(item.y));
        if (item.kind == ChartItem::MoveTo) {
            moved();
        } else if (penDown) {
            lineColor(item.color);
            double x1 = penX, y1 = penY, x2 = x, y2 = y;
            if (clipper.clip(x1, y1, x2, y2))
                piece(x1, y1, x2, y2);
        }
        penX = x;
        penY = y;
        penDown = true;
    }
}
