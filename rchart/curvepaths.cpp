#include "rchart/curvepaths.h"

#include "rchart/penwalk.h"

#include <QPainter>
#include <QPainterPath>

namespace {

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
    walkPen(
        items, xMap, yMap, clipper, [&](TColor color) { builder.setColor(color); },
        [&](double x1, double y1, double x2, double y2) {
            builder.addPiece(QPointF(x1, y1) + centre, QPointF(x2, y2) + centre);
        },
        // Unlike the raster, a move ends the curve: the next line starts a new path.
        [&] { builder.flush(); });
    builder.flush();
}
