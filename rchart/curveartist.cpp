#include "rchart/curveartist.h"

#include "rchart/penwalk.h"

namespace {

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
    TColor color = clBlack;
    QRgb rgb = toQColor(color).rgb();
    walkPen(
        items, xMap, yMap, clipper,
        [&](TColor lineColor) {
            // Converting once per run of one colour keeps the loop cheap.
            if (lineColor != color) {
                color = lineColor;
                rgb = toQColor(color).rgb();
            }
        },
        [&](double x1, double y1, double x2, double y2) {
            raster.drawLine({toPixel(x1), toPixel(y1)}, {toPixel(x2), toPixel(y2)}, rgb);
        },
        // Pixels keep no paths, so a move has nothing to end here.
        [] {});
}
