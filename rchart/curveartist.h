// CurveArtist turns a chart's item list into clipped one-pixel lines on the
// plot area's raster. It keeps no per-item storage of its own.
#pragma once

#include "rchart/chartitem.h"
#include "rchart/plotraster.h"
#include "rchart/scalemap.h"

#include <span>

class CurveArtist
{
public:
    // Draws every LineTo item from the pen position left by the item before
    // it; the pen starts at the data point (0, 0). An item with a NaN or
    // infinite coordinate lifts the pen: nothing is drawn to or from it, and
    // the next finite item only moves the pen. The maps give raster pixel
    // coordinates; everything outside the raster is cut away.
    static void draw(PlotRaster& raster, std::span<const ChartItem> items, const ScaleMap& xMap,
                     const ScaleMap& yMap);
};
