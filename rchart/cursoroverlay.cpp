/*
 * Chooses the item to mark, works out where its cross-hair and label go, and paints them in a
 * separate step. The setters only record their input and set m_stale. place() then saves the old
 * look, clears it and has mark() pick the item, the lines, the text and the label's box, in that
 * order. draw() paints what the last place() stored, so a changed setting shows only after place()
 * has run again.
 */
#include "rchart/cursoroverlay.h"

#include "rchart/nearestitem.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pixels between the cross-hair and the label's box.
constexpr int kGap = 4;
// Pixels between the box's edge and the text, frame included.
constexpr int kPadding = 3;

// Column or row of a raster coordinate, rounded as the curve's points are;
// nullopt when it falls outside 0 .. extent-1.
std::optional<int> pixelWithin(double v, int extent)
{
    // The negated test also rejects NaN, which fails each comparison, before the conversion to
    // int. With extent 100, -0.5 gives 0 and 99.4 gives 99, while 99.5 gives nullopt.
    if (!(v >= -0.5 && v < extent - 0.5))
        return std::nullopt;
    return int(std::floor(v + 0.5));
}

// Device pixel of a coordinate, held on the raster's dot area.
int devicePixel(double v, int extent)
{
    // A device coordinate of -0.8 rounds to -1 and is held at 0. The inner max keeps the clamp's
    // bounds in order when extent is 0.
    return std::clamp(int(std::floor(v + 0.5)), 0, std::max(0, extent - 1));
}

// The outermost pixels of box, filled rather than stroked so that they cover
// exactly those pixels' device pixels at any device pixel ratio.
void fillFrame(QPainter& painter, const QRect& box, const QColor& color)
{
    painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), color);
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), color);
    painter.fillRect(QRect(box.left(), box.top() + 1, 1, box.height() - 2), color);
    painter.fillRect(QRect(box.right(), box.top() + 1, 1, box.height() - 2), color);
}

bool onAxis(double y, bool logarithmic)
{
    return std::isfinite(y) && (!logarithmic || y > ScaleMap::kLogFloor);
}

} // namespace

int stepMarkable(std::span<const ChartItem> items, int from, int steps, bool marksPenMoves)
{
    const auto count = int(items.size());
    const auto markable = [&](int i) {
        return marksPenMoves || items[std::size_t(i)].kind == ChartItem::LineTo;
    };
    int at = from;
    // Landing on the first or last markable item uses up no step: in five markable items, from -1
    // with steps 2 lands on 0 and ends at 2.
    if (from < 0 || from >= count) {
        const int direction = from < 0 ? 1 : -1;
        at = -1;
        for (int i = from < 0 ? 0 : count - 1; at < 0 && i >= 0 && i < count; i += direction)
            if (markable(i))
                at = i;
        if (at < 0)
            return -1;
    }
    const int direction = steps < 0 ? -1 : 1;
    // Running off either end leaves at on the last markable item reached. If there was none it
    // stays at from, which is not itself tested when it lies inside the list.
    for (int left = std::abs(steps), i = at + direction; left > 0 && i >= 0 && i < count;
         i += direction)
        if (markable(i)) {
            at = i;
            --left;
        }
    return at;
}

QRect placeLabel(QPoint anchor, QSize size, const QRect& area)
{
    int left = anchor.x() + kGap;
    // QRect::right() is the last column inside, hence the -1 and +1. With anchor x 95, width 30
    // and right edge 98, a box from 99 would end at 128, so it flips to 62 and ends at 91.
    if (left + size.width() - 1 > area.right())
        left = anchor.x() - kGap - size.width() + 1;
    int top = anchor.y() - kGap - size.height() + 1;
    if (top < area.top())
        top = anchor.y() + kGap;
    // The max is outermost, so a label larger than area keeps its left and top edges and loses its
    // right and bottom to the intersection.
    left = std::max(area.left(), std::min(left, area.right() - size.width() + 1));
    top = std::max(area.top(), std::min(top, area.bottom() - size.height() + 1));
    return QRect(QPoint(left, top), size).intersected(area);
}

void CursorOverlay::setEnabled(bool on)
{
    // place() returns early for an unchanged stamp and plot, so a setting has to mark the overlay
    // stale to take effect.
    m_enabled = on;
    m_stale = true;
}

void CursorOverlay::setFormatter(CursorFormatter formatter)
{
    m_formatter = std::move(formatter);
    m_stale = true;
}

void CursorOverlay::setMarksPenMoves(bool on)
{
    m_withMoves = on;
    m_stale = true;
}

void CursorOverlay::setMouse(std::optional<QPoint> pos)
{
    if (pos != m_mouse) {
        m_stale = true;
        m_keyIndex.reset();
    }
    m_mouse = pos;
}

void CursorOverlay::setIndex(int index)
{
    m_keyIndex = index;
    m_stale = true;
}

void CursorOverlay::hide()
{
    m_keyIndex.reset();
    m_mouse.reset();
    m_stale = true;
}

QRect CursorOverlay::place(const CursorScene& scene)
{
    if (!m_stale && scene.stamp == m_placedStamp && scene.plot == m_placedPlot)
        return {};
    m_stale = false;
    m_placedStamp = scene.stamp;
    m_placedPlot = scene.plot;
    // The old look must be read before clear() wipes it, because the returned rectangle has to
    // cover it as well.
    const QRect before = bounds();
    const int index = m_index;
    const QString text = m_text;
    const std::optional<int> column = m_column;
    const std::optional<int> row = m_row;
    const QRectF columnAt = columnLine();
    const QRectF rowAt = rowLine();
    const QRect label = m_labelRect;
    clear();
    if (m_enabled && (m_keyIndex || (m_mouse && scene.plot.contains(*m_mouse))))
        mark(scene);
    if (index == m_index && text == m_text && column == m_column && row == m_row &&
        columnAt == columnLine() && rowAt == rowLine() && label == m_labelRect)
        return {};
    return before.united(bounds());
}

void CursorOverlay::clear()
{
    // The device pixels, m_plot and m_font keep their old values; bounds() and draw() do not use
    // them while m_column and m_row are absent and m_index is -1.
    m_index = -1;
    m_column.reset();
    m_row.reset();
    m_text.clear();
    m_labelRect = QRect();
}

void CursorOverlay::mark(const CursorScene& scene)
{
    // ascendingX() walks the list from its start, so its answer is kept per stamp and mouse moves
    // over unchanged items skip that walk.
    if (m_orderStamp != scene.stamp) {
        m_ascending = ascendingX(scene.items);
        m_orderStamp = scene.stamp;
    }
    m_index = markedIndex(scene);
    if (m_index < 0)
        return;
    const ChartItem& item = scene.items[std::size_t(m_index)];
    const bool yOnAxis = onAxis(item.y, scene.yLogarithmic);
    m_plot = scene.plot;
    m_column = pixelWithin(scene.xMap.toPixel(item.x), scene.plot.width());
    if (yOnAxis)
        m_row = pixelWithin(scene.yMap.toPixel(item.y), scene.plot.height());
    placeCrossHair(scene.device, item);
    m_text = format({m_index, item.x, item.y, yOnAxis});
    // A keyed mark off the plot's pixels is read out beside the plot's centre.
    const QPoint mouse = m_keyIndex ? QPoint(scene.plot.width() / 2, scene.plot.height() / 2)
                                    : *m_mouse - scene.plot.topLeft();
    // A missing line leaves its coordinate to the fallback point. place() calls mark() only with a
    // key index or a mouse inside the plot, so m_mouse holds a value when no key is set.
    const QPoint anchor(m_column.value_or(mouse.x()), m_row.value_or(mouse.y()));
    layoutLabel(scene, anchor + scene.plot.topLeft());
}

int CursorOverlay::markedIndex(const CursorScene& scene)
{
    if (!m_keyIndex) {
        const int mouseX = m_mouse->x() - scene.plot.left();
        return nearestItem(scene.items, scene.xMap, mouseX, m_withMoves, m_ascending);
    }
    const auto count = int(scene.items.size());
    // m_keyIndex itself stays as it is: key 9 in five markable items marks 4, and marks 9 again
    // once the list has a markable item there.
    if (*m_keyIndex >= count)
        return stepMarkable(scene.items, count, 0, m_withMoves);
    const bool markable =
        *m_keyIndex >= 0 &&
        (m_withMoves || scene.items[std::size_t(*m_keyIndex)].kind == ChartItem::LineTo);
    return markable ? *m_keyIndex : -1;
}

QString CursorOverlay::format(const CursorItem& item) const
{
    if (m_formatter)
        return m_formatter(item);
    return QStringLiteral("%1   %2").arg(item.x, 0, 'g', 6).arg(item.y, 0, 'g', 6);
}

// Only the plot pixels decide whether there is a line; the device pixels
// say where within them it is drawn.
void CursorOverlay::placeCrossHair(const CursorDevice& device, const ChartItem& item)
{
    m_ratio = device.ratio;
    m_dot = device.dot;
    if (m_column)
        m_deviceColumn = devicePixel(device.xMap.toPixel(item.x), device.dotArea.width());
    if (m_row)
        m_deviceRow = devicePixel(device.yMap.toPixel(item.y), device.dotArea.height());
}

// The label stays inside the frame of the plot area.
void CursorOverlay::layoutLabel(const CursorScene& scene, QPoint anchor)
{
    m_font = scene.font;
    m_label.setText(m_text);
    m_label.setTextFormat(Qt::PlainText);
    // The text's size depends on the font, so the layout is prepared before size() is read. A text
    // of 40.2 by 13 takes 41 by 13 pixels and a box of 47 by 19.
    m_label.prepare(QTransform(), m_font);
    const QSize textSize(int(std::ceil(m_label.size().width())),
                         int(std::ceil(m_label.size().height())));
    const QSize boxSize = textSize + QSize(2 * kPadding, 2 * kPadding);
    m_labelRect = placeLabel(anchor, boxSize, scene.plot.adjusted(1, 1, -1, -1));
}

// In widget pixels; at ratio 1 exactly the plot pixel's column and row.
QRectF CursorOverlay::columnLine() const
{
    return QRectF(m_plot.left() + m_deviceColumn / m_ratio, m_plot.top(), m_dot / m_ratio,
                  m_plot.height());
}

QRectF CursorOverlay::rowLine() const
{
    return QRectF(m_plot.left(), m_plot.top() + m_deviceRow / m_ratio, m_plot.width(),
                  m_dot / m_ratio);
}

QRect CursorOverlay::bounds() const
{
    QRect r = m_labelRect;
    // Above ratio 1 a line may start at a fraction of a widget pixel. toAlignedRect() rounds
    // outwards, so a line from 50.5 to 51.5 counts as pixels 50 and 51.
    if (m_column)
        r |= columnLine().toAlignedRect();
    if (m_row)
        r |= rowLine().toAlignedRect();
    return r;
}

void CursorOverlay::draw(QPainter& painter, const CursorStyle& style) const
{
    if (m_index < 0)
        return;
    if (m_column)
        painter.fillRect(columnLine(), style.line);
    if (m_row)
        painter.fillRect(rowLine(), style.line);
    if (m_labelRect.isEmpty())
        return;
    painter.save();
    // A box cut down by placeLabel() can be smaller than its text, so the clip holds the text in.
    // Intersecting keeps the painter's own clip in force.
    painter.setClipRect(m_labelRect, Qt::IntersectClip);
    painter.fillRect(m_labelRect, style.fill);
    fillFrame(painter, m_labelRect, style.line);
    painter.setPen(style.text);
    painter.setFont(m_font);
    painter.drawStaticText(m_labelRect.topLeft() + QPoint(kPadding, kPadding), m_label);
    painter.restore();
}
