#include "rchart/axisartist.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMajorTickPx = 5;
constexpr int kMinorTickPx = 3;
// Distance between the plot area's edge and the near side of a label.
constexpr int kLabelGapPx = 7;
// Pixel positions are held this far from the plot area at most, so that
// offsets added to them cannot overflow an int.
constexpr double kFarPx = 1 << 24;

// NaN, which only a scale map of a broken range gives, counts as far off.
int toPixel(double v)
{
    const double px = std::floor(v + 0.5);
    return int(px >= -kFarPx ? std::min(px, kFarPx) : -kFarPx);
}

// The point dist pixels outside the plot area's edge that the scale sits on,
// at position pos along that edge.
QPoint outward(TScaleLocation location, const QRect& plot, int pos, int dist)
{
    switch (location) {
    case slTop:
        return {pos, plot.top() - dist};
    case slLeft:
        return {plot.left() - dist, pos};
    case slRight:
        return {plot.right() + dist, pos};
    case slBottom:
        break;
    }
    return {pos, plot.bottom() + dist};
}

// Top-left corner of a label of the given size whose near side is at anchor.
QPoint labelCorner(TScaleLocation location, QPoint anchor, QSizeF size)
{
    const int w = int(std::ceil(size.width()));
    const int h = int(std::ceil(size.height()));
    switch (location) {
    case slTop:
        return {anchor.x() - w / 2, anchor.y() - h};
    case slLeft:
        return {anchor.x() - w, anchor.y() - h / 2};
    case slRight:
        return {anchor.x(), anchor.y() - h / 2};
    case slBottom:
        break;
    }
    return {anchor.x() - w / 2, anchor.y()};
}

// Moves a label that would stick out of bounds back in, as far as it fits.
QPoint keptWithin(QPoint corner, QSizeF size, const QRect& bounds)
{
    const int w = int(std::ceil(size.width()));
    const int h = int(std::ceil(size.height()));
    const int x = std::max(bounds.left(), std::min(corner.x(), bounds.right() + 1 - w));
    const int y = std::max(bounds.top(), std::min(corner.y(), bounds.bottom() + 1 - h));
    return {x, y};
}

} // namespace

ScaleMap AxisArtist::pixelMap(const TRScale& scale, const QRect& plot)
{
    if (scale.isHorizontal())
        return scale.map(plot.left(), plot.right());
    return scale.map(plot.bottom(), plot.top());
}

void AxisArtist::rebuild(const TRScale& scale, const QRect& plot, const QRect& bounds)
{
    m_ticks.clear();
    m_grid.clear();
    m_labels.clear();
    m_labelPos.clear();
    m_visible = scale.Visible() && !plot.isEmpty();
    if (plot.isEmpty())
        return;
    m_scaleColor = toQColor(scale.ScaleColor());
    m_fontColor = toQColor(scale.FontColor());
    m_font = scale.Font();
    const ScaleMap map = pixelMap(scale, plot);
    layoutTicks(scale, map, plot);
    layoutLabels(scale, map, plot, bounds);
}

void AxisArtist::layoutTicks(const TRScale& scale, const ScaleMap& map, const QRect& plot)
{
    const TScaleLocation loc = scale.ScaleLocation();
    for (double v : scale.division().majorTicks()) {
        const int pos = toPixel(map.toPixel(v));
        m_ticks.append(QLine(outward(loc, plot, pos, 1), outward(loc, plot, pos, kMajorTickPx)));
        if (scale.isHorizontal())
            m_grid.append(QLine(pos, plot.top(), pos, plot.bottom()));
        else
            m_grid.append(QLine(plot.left(), pos, plot.right(), pos));
    }
    for (double v : scale.division().minorTicks()) {
        const int pos = toPixel(map.toPixel(v));
        m_ticks.append(QLine(outward(loc, plot, pos, 1), outward(loc, plot, pos, kMinorTickPx)));
    }
}

void AxisArtist::layoutLabels(const TRScale& scale, const ScaleMap& map, const QRect& plot,
                              const QRect& bounds)
{
    const QStringList& texts = scale.division().labels();
    const QList<double>& ticks = scale.division().majorTicks();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QStaticText text(texts[i]);
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        text.prepare(QTransform(), m_font);
        const int pos = toPixel(map.toPixel(ticks[i]));
        const QPoint anchor = outward(scale.ScaleLocation(), plot, pos, kLabelGapPx);
        m_labelPos.append(keptWithin(labelCorner(scale.ScaleLocation(), anchor, text.size()),
                                     text.size(), bounds));
        m_labels.append(text);
    }
}

void AxisArtist::drawScale(QPainter& painter) const
{
    if (!m_visible)
        return;
    painter.setPen(m_scaleColor);
    painter.drawLines(m_ticks.constData(), int(m_ticks.size()));
    painter.setPen(m_fontColor);
    painter.setFont(m_font);
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        painter.drawStaticText(m_labelPos[i], m_labels[i]);
}

void AxisArtist::drawGrid(QPainter& painter) const
{
    painter.drawLines(m_grid.constData(), int(m_grid.size()));
}
