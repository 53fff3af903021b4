#include "rchart/curvepaths.h"

#include "rchart/lineclipper.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// As in CurveArtist: far-off points stay finite so clipping never meets
// inf - inf, and a non-finite item lifts the pen.
constexpr double kFarPx = 1e12;

double limited(double px)
{
    return std::clamp(px, -kFarPx, kFarPx);
}

// Collects the visible pieces of one curve and draws them as one path.
class PathBuilder
{
public:
    explicit PathBuilder(QPainter& painter) : m_painter(painter) {}

    void setColor(TColor color)
    {
        if (color == m_color)
            return;
        flush();
        m_color = color;
    }

    // A clipped piece from a to b, joined to the last piece when it starts
    // where that one ended.
    void addPiece(QPointF a, QPointF b)
    {
        if (m_path.isEmpty() || m_path.currentPosition() != a)
            m_path.moveTo(a);
        m_path.lineTo(b);
    }

    void flush()
    {
        if (m_path.isEmpty())
            return;
        QPen pen(toQColor(m_color), 1);
        pen.setCosmetic(true);
        m_painter.strokePath(m_path, pen);
        m_path.clear();
    }

private:
    QPainter& m_painter;
    QPainterPath m_path;
    TColor m_color = clBlack;
};

} // namespace

void CurvePaths::draw(QPainter& painter, std::span<const ChartItem> items, const ScaleMap& xMap,
                      const ScaleMap& yMap, const QRect& plot)
{
    const LineClipper clipper(0.0, 0.0, plot.width() - 1, plot.height() - 1);
    const QPointF centre = QPointF(plot.topLeft()) + QPointF(0.5, 0.5);
    PathBuilder builder(painter);
    double penX = limited(xMap.toPixel(0.0));
    double penY = limited(yMap.toPixel(0.0));
    bool penDown = true;
    for (const ChartItem& item : items) {
        if (!hasPlace(item)) {
            penDown = false;
            continue;
        }
        const double x = limited(xMap.toPixel(item.x));
        const double y = limited(yMap.toPixel(item.y));
        if (item.kind == ChartItem::MoveTo) {
            builder.flush();
        } else if (penDown) {
            builder.setColor(item.color);
            double x1 = penX, y1 = penY, x2 = x, y2 = y;
            if (clipper.clip(x1, y1, x2, y2))
                builder.addPiece(QPointF(x1, y1) + centre, QPointF(x2, y2) + centre);
        }
        penX = x;
        penY = y;
        penDown = true;
    }
    builder.flush();
}
