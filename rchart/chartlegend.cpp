/*
 * Measures, places and paints the legend box. Both setters run layout(), which stores the row
 * height, ascent and box size. placedBox() moves a box of that size to a corner by counting item
 * points, and draw() paints rows into the box it is given using the same stored metrics. A change
 * to the padding or sample widths must therefore suit both layout() and draw().
 */
#include "rchart/chartlegend.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kPadPx = 4;
constexpr int kSamplePx = 20;
constexpr int kGapPx = 6;

// Where the curve drawing puts a pixel coordinate; far-off values only need
// to stay far off.
int roundedPixel(double px)
{
    // The limit fits an int and leaves room to add the plot's offset.
    return int(std::lround(std::clamp(px, -1e9, 1e9)));
}

} // namespace

void ChartLegend::setEntries(std::vector<LegendEntry> entries)
{
    m_entries = std::move(entries);
    layout();
}

void ChartLegend::setFont(const QFont& font)
{
    // A row height of 0 means no layout has run yet, so even a font equal to the default must be
    // measured once.
    if (font == m_font && m_rowHeight > 0)
        return;
    m_font = font;
    layout();
}

void ChartLegend::layout()
{
    const QFontMetrics metrics(m_font);
    m_rowHeight = metrics.height();
    m_ascent = metrics.ascent();
    int textWidth = 0;
    for (const LegendEntry& entry : m_entries)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(entry.name));
    // Two names, the wider 50 pixels, with rows of 15 give 4+20+6+50+4 = 84 by 4+30+4 = 38.
    m_boxSize = QSize(kPadPx + kSamplePx + kGapPx + textWidth + kPadPx,
                      kPadPx + int(m_entries.size()) * m_rowHeight + kPadPx);
}

QRect ChartLegend::placedBox(std::span<const ChartItem> items, const ScaleMap& xMap,
                             const ScaleMap& yMap, const QRect& plot) const
{
    if (m_entries.empty())
        return {};
    const QRect inner = plot.adjusted(kInsetPx, kInsetPx, -kInsetPx, -kInsetPx);
    QRect box(QPoint(), m_boxSize);
    // QRect::right() is the last column inside, hence the + 1: with inner columns 10 to 109, a box
    // 40 wide starts at 70.
    const std::array<QRect, 4> corners = {
        box.translated(inner.right() + 1 - box.width(), inner.top()),
        box.translated(inner.topLeft()),
        box.translated(inner.right() + 1 - box.width(), inner.bottom() + 1 - box.height()),
        box.translated(inner.left(), inner.bottom() + 1 - box.height())};
    std::array<int, 4> covered{};
    for (const ChartItem& item : items) {
        if (!hasPlace(item))
            continue;
        const QPoint p(plot.left() + roundedPixel(xMap.toPixel(item.x)),
                       plot.top() + roundedPixel(yMap.toPixel(item.y)));
        for (int i = 0; i < 4; ++i)
            covered[i] += corners[i].contains(p);
    }
    // min_element returns the first smallest count, so the array's order settles ties: counts 3,
    // 0, 0, 2 choose top-left.
    return corners[std::min_element(covered.begin(), covered.end()) - covered.begin()];
}

void ChartLegend::draw(QPainter& painter, const QRect& box, const QRect& plot, QColor fill,
                       QColor frame, QColor text) const
{
    if (m_entries.empty() || box.isEmpty())
        return;
    painter.save();
    painter.setClipRect(plot);
    painter.fillRect(box, fill);
    painter.setPen(frame);
    // A one-pixel outline extends one pixel past the rectangle's size, so it is shrunk to stay on
    // the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setFont(m_font);
    const int sampleLeft = box.left() + kPadPx;
    const int textLeft = sampleLeft + kSamplePx + kGapPx;
    for (int row = 0; row < int(m_entries.size()); ++row) {
        const int top = box.top() + kPadPx + row * m_rowHeight;
        const int middle = top + m_rowHeight / 2;
        painter.setPen(toQColor(m_entries[row].color));
        painter.drawLine(sampleLeft, middle, sampleLeft + kSamplePx - 1, middle);
        painter.setPen(text);
        // Text is positioned by its baseline, hence the ascent below the row's top.
        painter.drawText(QPoint(textLeft, top + m_ascent), m_entries[row].name);
    }
    painter.restore();
}
