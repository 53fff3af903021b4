// CurveArtist turns a chart's item list into clipped lines of dots on the
// plot area's raster (one-pixel lines at ratio 1). It keeps no per-item storage of its own.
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
    // the next finite item only moves the pen. The maps give the raster's
    // device pixels of a dot's corner; everything outside its dotArea() is
    // cut away.
    //
    // With decimate, the lines of a curve that begin and end in one pixel
    // column, one after another, are drawn as the single vertical span they
    // cover, so a curve with many points per column costs about one span per
    // column. The pixels are exactly those of the full drawing: lines joined
    // end to end within a column cover every row between their lowest and
    // highest end, and a curve of one colour sets the same pixels in any
    // order.
    static void draw(PlotRaster& raster, std::span<const ChartItem> items, const ScaleMap& xMap,
                     const ScaleMap& yMap, bool decimate = false);
};
