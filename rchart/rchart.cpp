#include "rchart/rchart.h"

#include "rchart/chartaccessible.h"
#include "rchart/chartmenu.h"
#include "rchart/chartzoomer.h"
#include "rchart/curveartist.h"
#include "rchart/curvepaths.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace {

// The caption is kept this far from the widget at most, so that no offset
// can overflow an int; anything beyond is off screen either way.
constexpr std::int64_t kFarPx = 1 << 24;

int heldNear(std::int64_t px)
{
    return int(std::clamp(px, -kFarPx, kFarPx));
}

// Device pixels per widget pixel where the painter draws: the scale of its
// device transform (a widget's backing store, or an image's ratio). Anything
// rotated, sheared or squeezed gets the plain ratio 1.
qreal deviceRatio(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || !(t.m11() > 1.0))
        return 1.0;
    return t.m11();
}

} // namespace

TRChart::TRChart(QWidget* parent)
    : QWidget(parent), m_scales{TRScale(slBottom, true),  TRScale(slLeft, true),
                                TRScale(slTop, false),    TRScale(slRight, false),
                                TRScale(slBottom, false), TRScale(slLeft, false),
                                TRScale(slTop, false),    TRScale(slRight, false)},
      m_menu(new ChartMenu(this)), m_zoomer(new ChartZoomer(*this))
{
    // Every pixel is painted by paintEvent(), so Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < int(m_scales.size()); ++i) {
        m_scales[i].setChangeHandler([this, i] { scaleChanged(i); });
    }
    m_legend.setFont(m_scales[0].Font());
    connect(m_zoomer, &ChartZoomer::rangesChanged, this, &TRChart::RangesChanged);
    layoutChanged();
    static const bool accessible = (QAccessible::installFactory(chartAccessibleFactory), true);
    Q_UNUSED(accessible);
}

// A user step changes both axes and repaints once, when it is done; any
// other change of an axis's range is the owner's and ends that axis's zoom.
void TRChart::scaleChanged(int index)
{
    relayoutScale(index);
    if (index < 2)
        announceDescription();
    if (index >= 2) {
        settingChanged();
        return;
    }
    rebuildPlotBackground();
    if (index == 0)
        m_legend.setFont(m_scales[0].Font());
    if (m_zoomer->isStepping())
        return;
    m_zoomer->axisChangedByOwner(index);
    settingChanged();
}

void TRChart::ClearPlot()
{
    ++m_plotVersion;
    std::vector<ChartItem>().swap(m_items);
}

void TRChart::PenMoveTo(double x, double y)
{
    appendItem(x, y, ChartItem::MoveTo);
}

void TRChart::PenDrawTo(double x, double y)
{
    appendItem(x, y, ChartItem::LineTo);
}

// Grows when full by at least one block and at least half again, rounded up
// to whole blocks, so n appends cost O(n) whatever AllocSize; on failure the
// list stays as it was.
void TRChart::appendItem(double x, double y, ChartItem::Kind kind)
{
    if (m_items.size() == m_items.capacity()) {
        const std::size_t block = std::size_t(m_allocSize);
        const std::size_t wanted = m_items.capacity() + std::max(block, m_items.capacity() / 2);
        try {
            m_items.reserve((wanted + block - 1) / block * block);
        } catch (const std::bad_alloc&) {
            throw ERChartError("Not enough memory for the chart's items.");
        } catch (const std::length_error&) {
            throw ERChartError("Not enough memory for the chart's items.");
        }
    }
    m_items.push_back({x, y, m_dataColor, kind});
}

void TRChart::RefreshPlot()
{
    if (m_autoRedraw)
        repaint(PlotRect());
    else
        repaint();
    announceDescription();
}

void TRChart::settingChanged()
{
    if (m_autoRedraw)
        repaint();
}

// Margins wider than the widget leave the plot area empty; its corners are
// kept within the widget (and one pixel beyond) so that any margin is safe
// to compute with.
QRect TRChart::PlotRect() const
{
    const int left = std::min(m_margins.left(), width());
    const int top = std::min(m_margins.top(), height());
    const int right = width() - 1 - std::min(m_margins.right(), width());
    const int bottom = height() - 1 - std::min(m_margins.bottom(), height());
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TRChart::layoutChanged()
{
    for (int i = 0; i < int(m_scales.size()); ++i)
        relayoutScale(i);
    rebuildPlotBackground();
    relayoutCaption();
}

void TRChart::relayoutScale(int index)
{
    const QRect plot = PlotRect();
    TRScale& scale = m_scales[index];
    const int length = scale.isHorizontal() ? plot.width() - 1 : plot.height() - 1;
    scale.setPixelLength(plot.isEmpty() ? 0.0 : double(length));
    m_axes[index].rebuild(scale, plot, rect());
}

void TRChart::relayoutCaption()
{
    m_captionText.setText(m_caption);
    m_captionText.setTextFormat(Qt::PlainText);
    m_captionText.setPerformanceHint(QStaticText::AggressiveCaching);
    m_captionText.prepare(QTransform(), font());
    const int w = int(std::ceil(m_captionText.size().width()));
    const int shift = m_captionAlign == taRightJustify ? w : m_captionAlign == taCenter ? w / 2 : 0;
    const QPoint anchor = captionAnchor();
    m_captionPos = QPoint(heldNear(std::int64_t(anchor.x()) + m_captionPosX - shift),
                          heldNear(std::int64_t(anchor.y()) + m_captionPosY));
}

// The point the caption offsets count from: an edge of the widget or of the
// plot area, the right and bottom ones taken just outside.
QPoint TRChart::captionAnchor() const
{
    const QRect plot = PlotRect();
    int x = 0;
    switch (m_captionAnchorH) {
    case cahLeft:
        break;
    case cahRight:
        x = width();
        break;
    case cahChartLeft:
        x = plot.left();
        break;
    case cahChartRight:
        x = plot.right() + 1;
        break;
    }
    int y = 0;
    switch (m_captionAnchorV) {
    case cavTop:
        break;
    case cavBottom:
        y = height();
        break;
    case cavChartTop:
        y = plot.top();
        break;
    case cavChartBottom:
        y = plot.bottom() + 1;
        break;
    }
    return {x, y};
}

void TRChart::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paintChartAt(painter, event->rect(), RasterUse::FollowPainter);
    m_zoomer->drawBand(painter);
    paintCursor(painter);
}

void TRChart::paintChart(QPainter& painter, const QRect& area)
{
    paintChartAt(painter, area, RasterUse::KeepRatio);
}

void TRChart::paintChartAt(QPainter& painter, const QRect& area, RasterUse use)
{
    // QRect::contains() reads an inverted (empty) rectangle as its mirror image.
    const QRect plot = PlotRect();
    if (plot.isEmpty() || !plot.contains(area))
        paintSurround(painter);
    paintPlot(painter, use);
}

void TRChart::paintChartVector(QPainter& painter) const
{
    paintSurround(painter);
    const QRect plot = PlotRect();
    if (plot.isEmpty())
        return;
    paintPlotBackground(painter);
    const PlotMaps maps = plotMaps(plot);
    CurvePaths::draw(painter, m_items, maps.x, maps.y, plot);
    paintLegend(painter, m_legend.placedBox(m_items, maps.x, maps.y, plot));
}

void TRChart::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->popup(event->globalPos());
}

// The Menu key reaches contextMenuEvent() on some platforms only; Shift+F10
// is the other usual key for a context menu. The zoomer takes its keys
// before they get here, and while it is on the read-out offers none.
void TRChart::keyPressEvent(QKeyEvent* event)
{
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        if (m_mouseAction != maNone || !readoutKey(*event))
            QWidget::keyPressEvent(event);
        return;
    }
    const QRect plot = PlotRect();
    m_menu->popup(mapToGlobal(plot.isEmpty() ? rect().center() : plot.center()));
}

// Everything outside the plot area: margins, shadow, scales and caption.
void TRChart::paintSurround(QPainter& painter) const
{
    paintMargins(painter);
    for (const AxisArtist& axis : m_axes)
        axis.drawScale(painter);
    painter.setPen(toQColor(clWindowText));
    painter.setFont(font());
    painter.drawStaticText(m_captionPos, m_captionText);
}

void TRChart::paintMargins(QPainter& painter) const
{
    const QRect plot = PlotRect();
    const QColor wind = toQColor(m_windColor);
    if (plot.isEmpty()) {
        painter.fillRect(rect(), wind);
        return;
    }
    painter.fillRect(QRect(0, 0, width(), plot.top()), wind);
    painter.fillRect(QRect(0, plot.bottom() + 1, width(), height() - plot.bottom() - 1), wind);
    painter.fillRect(QRect(0, plot.top(), plot.left(), plot.height()), wind);
    painter.fillRect(QRect(plot.right() + 1, plot.top(), width() - plot.right() - 1, plot.height()),
                     wind);
    // A shadow wider than the widget looks the same as one just as wide.
    const int shadowWidth = std::min(m_shadowWidth, std::max(width(), height()));
    if (shadowWidth == 0)
        return;
    const QColor shadow = toQColor(m_shadowColor);
    painter.fillRect(QRect(plot.left() + shadowWidth, plot.bottom() + 1, plot.width(), shadowWidth),
                     shadow);
    painter.fillRect(QRect(plot.right() + 1, plot.top() + shadowWidth, shadowWidth, plot.height()),
                     shadow);
}

// The plot area is rasterised off the widget and copied in one blit. A
// paint at another ratio than the kept raster's either moves the kept raster
// to it (the widget's own paints: the window went to another screen) or, for
// a one-off picture at its own ratio, renders a raster of its own and
// leaves the kept one alone.
void TRChart::paintPlot(QPainter& painter, RasterUse use)
{
    const QRect plot = PlotRect();
    if (plot.isEmpty())
        return;
    const qreal ratio = deviceRatio(painter);
    if (ratio != m_raster.ratio() && use == RasterUse::KeepRatio) {
        PlotRaster raster;
        raster.resize(plot.size(), ratio);
        paintRasterBackground(raster);
        renderCurves(raster);
        drawRaster(painter, raster);
        const PlotMaps maps = plotMaps(plot);
        paintLegend(painter, m_legend.placedBox(m_items, maps.x, maps.y, plot));
        return;
    }
    if (ratio != m_raster.ratio()) {
        m_raster.resize(plot.size(), ratio);
        rebuildPlotBackground();
    }
    if (m_renderedStamp != plotStamp()) {
        renderCurves(m_raster);
        const PlotMaps maps = plotMaps(plot);
        m_legendBox = m_legend.placedBox(m_items, maps.x, maps.y, plot);
        m_renderedStamp = plotStamp();
    }
    drawRaster(painter, m_raster);
    paintLegend(painter, m_legendBox);
}

void TRChart::renderCurves(PlotRaster& raster) const
{
    raster.restart();
    const PlotMaps maps = rasterMaps(raster);
    CurveArtist::draw(raster, m_items, maps.x, maps.y, m_decimation);
}

// At ratio 1 the raster is copied pixel for pixel; at others it fills the
// plot area exactly, device pixel for device pixel at whole ratios.
void TRChart::drawRaster(QPainter& painter, const PlotRaster& raster) const
{
    const QRect plot = PlotRect();
    if (raster.ratio() == 1.0)
        painter.drawImage(plot.topLeft(), raster.image());
    else
        painter.drawImage(QRectF(plot), raster.image());
}

void TRChart::paintLegend(QPainter& painter, const QRect& box) const
{
    m_legend.draw(painter, box, PlotRect(), toQColor(m_chartColor), toQColor(m_frameColor),
                  toQColor(clWindowText));
}

// The kept background raster, at the ratio of the paint that last used it.
void TRChart::rebuildPlotBackground()
{
    ++m_plotVersion;
    const QRect plot = PlotRect();
    m_raster.resize(plot.isEmpty() ? QSize() : plot.size(), m_raster.ratio());
    if (!plot.isEmpty())
        paintRasterBackground(m_raster);
}

// The background in the raster's own coordinates, 0 at the plot's top-left.
void TRChart::paintRasterBackground(PlotRaster& raster) const
{
    QPainter painter(&raster.background());
    painter.translate(-PlotRect().topLeft());
    paintPlotBackground(painter);
}

// Chart colour, grid and frame, in widget coordinates. A line one widget
// pixel wide covers that pixel's device pixels: where a widget pixel is
// several device pixels, QPainter centres the pen on the pixel's top-left
// corner, so the lines are moved to the pixel's middle.
void TRChart::paintPlotBackground(QPainter& painter) const
{
    const QRect plot = PlotRect();
    painter.fillRect(plot, toQColor(m_chartColor));
    painter.save();
    if (deviceRatio(painter) != 1.0)
        painter.translate(0.5, 0.5);
    if (m_gridStyle != gsNone) {
        const Qt::PenStyle style = m_gridStyle == gsDotLines ? Qt::DotLine : Qt::SolidLine;
        painter.setPen(QPen(toQColor(m_gridColor), 1, style));
        m_axes[0].drawGrid(painter);
        m_axes[1].drawGrid(painter);
    }
    painter.setPen(toQColor(m_frameColor));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    painter.restore();
}

void TRChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChanged();
}

void TRChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayoutCaption();
}

void TRChart::SetCaption(const QString& text)
{
    const bool renamed = text != m_caption;
    m_caption = text;
    relayoutCaption();
    settingChanged();
    if (renamed && QAccessible::isActive() && accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TRChart::SetCaptionAlignment(TCaptionAlignment a)
{
    m_captionAlign = a;
    relayoutCaption();
    settingChanged();
}

void TRChart::SetCaptionAnchorHoriz(TCaptionAnchorHoriz a)
{
    m_captionAnchorH = a;
    relayoutCaption();
    settingChanged();
}

void TRChart::SetCaptionAnchorVert(TCaptionAnchorVert a)
{
    m_captionAnchorV = a;
    relayoutCaption();
    settingChanged();
}

void TRChart::SetCaptionPosX(int px)
{
    m_captionPosX = px;
    relayoutCaption();
    settingChanged();
}

void TRChart::SetCaptionPosY(int px)
{
    m_captionPosY = px;
    relayoutCaption();
    settingChanged();
}

void TRChart::setMargins(const QMargins& m)
{
    m_margins = QMargins(std::max(0, m.left()), std::max(0, m.top()), std::max(0, m.right()),
                         std::max(0, m.bottom()));
    layoutChanged();
    settingChanged();
}

void TRChart::SetMarginLeft(int px)
{
    setMargins(QMargins(px, m_margins.top(), m_margins.right(), m_margins.bottom()));
}

void TRChart::SetMarginRight(int px)
{
    setMargins(QMargins(m_margins.left(), m_margins.top(), px, m_margins.bottom()));
}

void TRChart::SetMarginTop(int px)
{
    setMargins(QMargins(m_margins.left(), px, m_margins.right(), m_margins.bottom()));
}

void TRChart::SetMarginBottom(int px)
{
    setMargins(QMargins(m_margins.left(), m_margins.top(), m_margins.right(), px));
}

void TRChart::SetGridStyle(TGridStyle s)
{
    m_gridStyle = s;
    rebuildPlotBackground();
    settingChanged();
}

void TRChart::SetGridColor(TColor c)
{
    m_gridColor = c;
    rebuildPlotBackground();
    settingChanged();
}

void TRChart::SetAllocSize(int n)
{
    if (n >= 1)
        m_allocSize = n;
}

QRect TRChart::LegendRect() const
{
    const QRect plot = PlotRect();
    if (plot.isEmpty())
        return {};
    const PlotMaps maps = plotMaps(plot);
    return m_legend.placedBox(m_items, maps.x, maps.y, plot);
}

void TRChart::SetLegend(std::vector<LegendEntry> entries)
{
    m_legend.setEntries(std::move(entries));
    ++m_plotVersion;
    settingChanged();
}

void TRChart::SetDecimation(bool on)
{
    m_decimation = on;
    ++m_plotVersion;
    settingChanged();
}

void TRChart::SetChartColor(TColor c)
{
    m_chartColor = c;
    rebuildPlotBackground();
    settingChanged();
}

void TRChart::SetWindColor(TColor c)
{
    m_windColor = c;
    settingChanged();
}

void TRChart::SetChartFrameColor(TColor c)
{
    m_frameColor = c;
    rebuildPlotBackground();
    settingChanged();
}

void TRChart::SetShadowWidth(int px)
{
    m_shadowWidth = std::max(0, px);
    settingChanged();
}

void TRChart::SetShadowColor(TColor c)
{
    m_shadowColor = c;
    settingChanged();
}

// Mouse events are followed only while the read-out is on, so switching it
// on asks where the mouse is now.
void TRChart::SetCursorReadout(bool on)
{
    m_cursor.setEnabled(on);
    setMouseTracking(on);
    std::optional<QPoint> mouse;
    if (on && underMouse())
        mouse = mapFromGlobal(QCursor::pos());
    m_cursor.setMouse(mouse);
    placeCursor();
}

void TRChart::SetCursorFormatter(CursorFormatter formatter)
{
    m_cursor.setFormatter(std::move(formatter));
    placeCursor();
}

void TRChart::SetCursorMarksPenMoves(bool on)
{
    m_cursor.setMarksPenMoves(on);
    placeCursor();
}

void TRChart::placeCursor()
{
    const QRect changed = m_cursor.place(cursorScene());
    if (changed.isEmpty())
        return;
    update(changed);
    announceValue();
}

void TRChart::announceValue()
{
    if (!QAccessible::isActive() || m_cursor.text() == m_announcedValue)
        return;
    m_announcedValue = m_cursor.text();
    QAccessibleValueChangeEvent event(this, m_announcedValue);
    QAccessible::updateAccessibility(&event);
}

void TRChart::SetAccessibleSummary(std::function<QString()> summary)
{
    m_summary = std::move(summary);
    announceDescription();
}

QString TRChart::AccessibleDescription() const
{
    const auto axis = [](const TRScale& scale) {
        QString text = QStringLiteral("from %1 to %2")
                           .arg(scale.RangeLow(), 0, 'g', 6)
                           .arg(scale.RangeHigh(), 0, 'g', 6);
        return scale.Logarithmic() ? text + QStringLiteral(" (logarithmic)") : text;
    };
    QString text = QStringLiteral("X %1, Y %2.").arg(axis(m_scales[0]), axis(m_scales[1]));
    const QString summary = m_summary ? m_summary() : QString();
    return summary.isEmpty() ? text : text + QLatin1Char(' ') + summary;
}

// Only while a client listens is the description composed, to tell whether
// it changed: the cycle pays for the summary only when someone reads it.
void TRChart::announceDescription()
{
    if (!QAccessible::isActive())
        return;
    QString text = AccessibleDescription();
    if (text == m_announcedDescription)
        return;
    m_announcedDescription = std::move(text);
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

bool TRChart::readoutKey(const QKeyEvent& event)
{
    if (!m_cursor.enabled() || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (event.key() == Qt::Key_Escape) {
        if (m_cursor.index() < 0)
            return false;
        m_cursor.hide();
        placeCursor();
        return true;
    }
    const int from = m_cursor.index();
    const bool withMoves = m_cursor.marksPenMoves();
    std::optional<int> steps;
    switch (event.key()) {
    case Qt::Key_Left:
        steps = -1;
        break;
    case Qt::Key_Right:
        steps = 1;
        break;
    case Qt::Key_PageUp:
        steps = -10;
        break;
    case Qt::Key_PageDown:
        steps = 10;
        break;
    case Qt::Key_Home:
        m_cursor.setIndex(stepMarkable(m_items, -1, 0, withMoves));
        placeCursor();
        return true;
    case Qt::Key_End:
        m_cursor.setIndex(stepMarkable(m_items, ItemCount(), 0, withMoves));
        placeCursor();
        return true;
    default:
        return false;
    }
    m_cursor.setIndex(from < 0 ? stepMarkable(m_items, -1, 0, withMoves)
                               : stepMarkable(m_items, from, *steps, withMoves));
    placeCursor();
    return true;
}

CursorScene TRChart::cursorScene() const
{
    const QRect plot = PlotRect();
    const PlotMaps maps = plotMaps(plot);
    const PlotMaps device = rasterMaps(m_raster);
    return {m_items,
            plotStamp(),
            maps.x,
            maps.y,
            m_scales[1].Logarithmic(),
            plot,
            font(),
            {device.x, device.y, m_raster.dotArea().size(), m_raster.ratio(), m_raster.dot()}};
}

// Items are drawn on the first X and Y scales, in pixels counted from the
// plot's top-left pixel with Y growing downwards; raster, SVG and cursor
// read-out must agree on this to the bit.
TRChart::PlotMaps TRChart::plotMaps(const QRect& plot) const
{
    return {m_scales[0].map(0.0, plot.width() - 1), m_scales[1].map(plot.height() - 1, 0.0)};
}

// The same in the raster's device pixels, to a dot's top-left corner: the
// axis's ends put their dots on the plot's first and last widget pixels, so
// at ratio 1 these are plotMaps() to the bit.
TRChart::PlotMaps TRChart::rasterMaps(const PlotRaster& raster) const
{
    const QRect area = raster.dotArea();
    return {m_scales[0].map(0.0, area.right()), m_scales[1].map(area.bottom(), 0.0)};
}

void TRChart::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    moveCursor(event->position().toPoint());
}

// The mouse can arrive without moving, e.g. when the chart appears under it.
void TRChart::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    moveCursor(event->position().toPoint());
}

void TRChart::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    moveCursor(std::nullopt);
}

// Repaints the rectangle around the overlay's old and new place from the
// rendered plot; the items are not drawn again.
void TRChart::moveCursor(std::optional<QPoint> pos)
{
    if (!m_cursor.enabled())
        return;
    m_cursor.setMouse(pos);
    placeCursor();
}

// Drawn last, over the plot. When the items or the layout changed since the
// overlay was placed, it follows them, and pixels of its old or new place
// that this paint does not cover are painted by the next.
void TRChart::paintCursor(QPainter& painter)
{
    const QRect changed = m_cursor.place(cursorScene());
    if (!changed.isEmpty()) {
        update(changed);
        announceValue();
    }
    m_cursor.draw(painter,
                  {toQColor(m_frameColor), toQColor(m_chartColor), toQColor(clWindowText)});
}

void TRChart::SetMouseAction(TMouseAction a)
{
    if (a == m_mouseAction)
        return;
    m_mouseAction = a;
    m_zoomer->setEnabled(a == maZoom);
    update();
}

bool TRChart::Zoomed() const
{
    return m_zoomer->isZoomed();
}
