#include "rchart/curveartist.h"

#include "rchart/lineclipper.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps far-off points finite so that clipping never meets inf - inf; at this
// distance the cut point stays accurate to far below a pixel.
constexpr double kFarPx = 1e12;

double limited(double px)
{
    return std::clamp(px, -kFarPx, kFarPx);
}

// Rounds a coordinate that clipping has brought into the raster, so v >= 0.
int toPixel(double v)
{
    return int(v + 0.5);
}

} // namespace

void CurveArtist::draw(PlotRaster& raster, std::span<const ChartItem> items, const ScaleMap& xMap,
                       const ScaleMap& yMap)
{
    const QSize size = raster.size();
    const LineClipper clipper(0.0, 0.0, size.width() - 1, size.height() - 1);
    double penX = limited(xMap.toPixel(0.0));
    double penY = limited(yMap.toPixel(0.0));
    bool penDown = true;
    TColor color = clBlack;
    QRgb rgb = toQColor(color).rgb();
    for (const ChartItem& item : items) {
        if (!hasPlace(item)) {
            penDown = false;
            continue;
        }
        const double x = limited(xMap.toPixel(item.x));
        const double y = limited(yMap.toPixel(item.y));
        if (item.kind == ChartItem::LineTo && penDown) {
            if (item.color != color) {
                color = item.color;
                rgb = toQColor(color).rgb();
            }
            double x1 = penX, y1 = penY, x2 = x, y2 = y;
            if (clipper.clip(x1, y1, x2, y2))
                raster.drawLine({toPixel(x1), toPixel(y1)}, {toPixel(x2), toPixel(y2)}, rgb);
        }
        penX = x;
        penY = y;
        penDown = true;
    }
}
