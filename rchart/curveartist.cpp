#include "rchart/curveartist.h"

#include "rchart/penwalk.h"

#include <algorithm>

namespace {

// Rounds a coordinate that clipping has brought into the raster, so v >= 0.
int toPixel(double v)
{
    return int(v + 0.5);
}

// Draws lines of one colour, merging the chained ones that stay within one
// pixel column into one vertical span. A colour change, a move or a line
// that leaves the column draws the span held so far first.
class ColumnMerger
{
public:
    explicit ColumnMerger(PlotRaster& raster) : m_raster(raster) {}

    void setColor(QRgb rgb)
    {
        if (rgb == m_rgb)
            return;
        flush();
        m_rgb = rgb;
    }

    void line(QPoint a, QPoint b)
    {
        if (a.x() != b.x()) {
            flush();
            m_raster.drawLine(a, b, m_rgb);
            return;
        }
        if (!m_open || a != m_end)
            restart(a);
        m_top = std::min(m_top, b.y());
        m_bottom = std::max(m_bottom, b.y());
        m_end = b;
    }

    void flush()
    {
        if (m_open)
            m_raster.drawLine({m_end.x(), m_top}, {m_end.x(), m_bottom}, m_rgb);
        m_open = false;
    }

private:
    void restart(QPoint a)
    {
        flush();
        m_open = true;
        m_top = a.y();
        m_bottom = a.y();
    }

    PlotRaster& m_raster;
    QRgb m_rgb = 0;
    bool m_open = false;
    QPoint m_end;
    int m_top = 0;
    int m_bottom = 0;
};

} // namespace

void CurveArtist::draw(PlotRaster& raster, std::span<const ChartItem> items, const ScaleMap& xMap,
                       const ScaleMap& yMap, bool decimate)
{
    const QRect area = raster.dotArea();
    const LineClipper clipper(0.0, 0.0, area.right(), area.bottom());
    TColor color = clBlack;
    QRgb rgb = toQColor(color).rgb();
    ColumnMerger merger(raster);
    merger.setColor(rgb);
    walkPen(
        items, xMap, yMap, clipper,
        [&](TColor lineColor) {
            // Converting once per run of one colour keeps the loop cheap.
            if (lineColor != color) {
                color = lineColor;
                rgb = toQColor(color).rgb();
                merger.setColor(rgb);
            }
        },
        [&](double x1, double y1, double x2, double y2) {
            const QPoint a(toPixel(x1), toPixel(y1));
            const QPoint b(toPixel(x2), toPixel(y2));
            if (decimate)
                merger.line(a, b);
            else
                raster.drawLine(a, b, rgb);
        },
        // Pixels keep no paths, so a move has nothing to end here.
        [] {});
    merger.flush();
}
