#include "rchart/chartzoomer.h"

#include "rchart/rchart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ChartZoomer::ChartZoomer(TRChart& chart) : QObject(&chart), m_chart(chart) {}

void ChartZoomer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_drag = Drag::None;
    const int policy = m_chart.focusPolicy();
    if (on) {
        m_chart.installEventFilter(this);
        if (!(policy & Qt::ClickFocus)) {
            m_addedClickFocus = true;
            m_chart.setFocusPolicy(Qt::FocusPolicy(policy | Qt::ClickFocus));
        }
    } else {
        m_chart.removeEventFilter(this);
        if (m_addedClickFocus) {
            m_addedClickFocus = false;
            m_chart.setFocusPolicy(Qt::FocusPolicy(policy & ~Qt::ClickFocus));
        }
    }
}

void ChartZoomer::axisChangedByOwner(int axis)
{
    if (shown(axis) != m_view[axis] || scale(axis).Logarithmic() != m_viewLog[axis])
        m_home[axis].reset();
}

// An event the zoomer takes is accepted and goes no further; any other
// reaches the chart's own handlers unchanged.
bool ChartZoomer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_chart)
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent&>(*event));
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseMove:
        move(static_cast<const QMouseEvent&>(*event));
        return false;
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseButtonDblClick:
        return doubleClick(static_cast<QMouseEvent&>(*event));
    case QEvent::KeyPress:
        if (!key(static_cast<const QKeyEvent&>(*event)))
            return false;
        event->accept();
        return true;
    default:
        return false;
    }
}

// One notch of 120 zooms by kZoomStep; finer wheels zoom by its fraction.
bool ChartZoomer::wheel(QWheelEvent& event)
{
    const QPointF pos = event.position();
    const int delta = event.angleDelta().y();
    const QRect plot = m_chart.PlotRect();
    if (delta == 0 || !plot.contains(pos.toPoint()))
        return false;
    // A mouse at column c is over the maps' pixel c - plot.left().
    zoomAbout(pos - QPointF(plot.topLeft()), std::pow(TRChart::kZoomStep, delta / 120.0));
    event.accept();
    return true;
}

bool ChartZoomer::press(QMouseEvent& event)
{
    const QPoint pos = event.position().toPoint();
    if (!m_chart.PlotRect().contains(pos))
        return false;
    const bool shiftLeft =
        event.button() == Qt::LeftButton && (event.modifiers() & Qt::ShiftModifier);
    if (event.button() == Qt::MiddleButton || shiftLeft)
        m_drag = Drag::Pan;
    else if (event.button() == Qt::LeftButton)
        m_drag = Drag::Band;
    else
        return false;
    m_pressPos = pos;
    m_dragPos = pos;
    m_pressZooms = axisZooms();
    event.accept();
    return true;
}

// The chart follows every move as well, for its read-out.
void ChartZoomer::move(const QMouseEvent& event)
{
    if (m_drag == Drag::None)
        return;
    m_dragPos = event.position().toPoint();
    if (m_drag == Drag::Band)
        m_chart.update(m_chart.PlotRect());
    else
        panFromPress(m_dragPos);
}

bool ChartZoomer::release(QMouseEvent& event)
{
    if (m_drag == Drag::None)
        return false;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    m_dragPos = event.position().toPoint();
    if (drag == Drag::Band) {
        m_chart.update(m_chart.PlotRect());
        zoomToBand();
    } else {
        panFromPress(m_dragPos);
    }
    m_pressZooms.reset();
    event.accept();
    return true;
}

// Any double click but the left button's over the plot is a press, as a
// widget's double click is unless it says otherwise.
bool ChartZoomer::doubleClick(QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton ||
        !m_chart.PlotRect().contains(event.position().toPoint()))
        return press(event);
    m_drag = Drag::None;
    restoreHome();
    event.accept();
    return true;
}

// Modifiers make no difference; the chart's menu keys are not among these.
bool ChartZoomer::key(const QKeyEvent& event)
{
    const QRect plot = m_chart.PlotRect();
    const QPointF centre((plot.width() - 1) / 2.0, (plot.height() - 1) / 2.0);
    const double tenthX = (plot.width() - 1) / 10.0;
    const double tenthY = (plot.height() - 1) / 10.0;
    const auto zooms = axisZooms();
    switch (event.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomAbout(centre, TRChart::kZoomStep);
        return true;
    case Qt::Key_Minus:
        zoomAbout(centre, 1.0 / TRChart::kZoomStep);
        return true;
    case Qt::Key_Home:
    case Qt::Key_Escape:
        restoreHome();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (zooms)
            applyView(
                AxisSteps{(*zooms)[0].pannedBy(event.key() == Qt::Key_Left ? tenthX : -tenthX),
                          std::nullopt});
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (zooms)
            applyView(AxisSteps{
                std::nullopt, (*zooms)[1].pannedBy(event.key() == Qt::Key_Up ? tenthY : -tenthY)});
        return true;
    default:
        return false;
    }
}

// The steps are worked out on the maps the painter uses; a plot less than two
// pixels either way has no map to invert. The home range sets how far an
// axis may zoom out, as a span of the map's transformed values.
std::optional<ChartZoomer::AxisZooms> ChartZoomer::axisZooms() const
{
    const QRect plot = m_chart.PlotRect();
    if (plot.width() < 2 || plot.height() < 2)
        return std::nullopt;
    const TRChart::PlotMaps maps = m_chart.plotMaps(plot);
    const auto widest = [this](int axis, const ScaleMap& map) {
        const AxisRange h = home(axis);
        return TRChart::kZoomOutLimit * (map.transform(h.high) - map.transform(h.low));
    };
    return AxisZooms{AxisZoom(scale(0), maps.x, widest(0, maps.x)),
                     AxisZoom(scale(1), maps.y, widest(1, maps.y))};
}

TRScale& ChartZoomer::scale(int axis) const
{
    return axis == 0 ? m_chart.Scale1X() : m_chart.Scale1Y();
}

AxisRange ChartZoomer::shown(int axis) const
{
    return {scale(axis).RangeLow(), scale(axis).RangeHigh()};
}

// An axis not zoomed is at home.
AxisRange ChartZoomer::home(int axis) const
{
    return m_home[axis].value_or(shown(axis));
}

// Sets the ranges a user step asks for with one repaint and one signal; an
// axis moved for the first time remembers where it was as its home.
void ChartZoomer::applyView(const AxisSteps& steps)
{
    bool moved = false;
    m_stepping = true;
    for (int i = 0; i < 2; ++i) {
        const AxisRange before = shown(i);
        if (!steps[i] || *steps[i] == before || !scale(i).SetRange(steps[i]->low, steps[i]->high))
            continue;
        if (!m_home[i])
            m_home[i] = before;
        m_view[i] = *steps[i];
        m_viewLog[i] = scale(i).Logarithmic();
        moved = true;
    }
    m_stepping = false;
    if (!moved)
        return;
    m_chart.update();
    emit rangesChanged();
}

void ChartZoomer::zoomAbout(QPointF px, double factor)
{
    const auto zooms = axisZooms();
    if (zooms)
        applyView(
            {(*zooms)[0].zoomedAbout(px.x(), factor), (*zooms)[1].zoomedAbout(px.y(), factor)});
}

void ChartZoomer::panFromPress(QPoint pos)
{
    if (!m_pressZooms)
        return;
    const QPoint by = pos - m_pressPos;
    applyView(AxisSteps{(*m_pressZooms)[0].pannedBy(by.x()), (*m_pressZooms)[1].pannedBy(by.y())});
}

// An axis the band spans less than kClickPx of keeps its range.
void ChartZoomer::zoomToBand()
{
    const auto zooms = axisZooms();
    const QRect plot = m_chart.PlotRect();
    if (!zooms || plot.isEmpty())
        return;
    const QRect band = bandRect().translated(-plot.topLeft());
    AxisSteps steps;
    if (std::abs(m_dragPos.x() - m_pressPos.x()) >= TRChart::kClickPx)
        steps[0] = (*zooms)[0].between(band.left(), band.right());
    if (std::abs(m_dragPos.y() - m_pressPos.y()) >= TRChart::kClickPx)
        steps[1] = (*zooms)[1].between(band.bottom(), band.top());
    applyView(steps);
}

// Home is reached, so the axes are no longer zoomed.
void ChartZoomer::restoreHome()
{
    AxisSteps steps;
    for (int i = 0; i < 2; ++i) {
        if (m_home[i] && *m_home[i] != shown(i))
            steps[i] = m_home[i];
    }
    applyView(steps);
    m_home = {};
}

// The band from the press to the pointer, kept within the plot area.
QRect ChartZoomer::bandRect() const
{
    const QPoint topLeft(std::min(m_pressPos.x(), m_dragPos.x()),
                         std::min(m_pressPos.y(), m_dragPos.y()));
    const QPoint bottomRight(std::max(m_pressPos.x(), m_dragPos.x()),
                             std::max(m_pressPos.y(), m_dragPos.y()));
    return QRect(topLeft, bottomRight) & m_chart.PlotRect();
}

// Over the plot, never into the chart's kept raster.
void ChartZoomer::drawBand(QPainter& painter) const
{
    if (m_drag != Drag::Band)
        return;
    painter.setPen(QPen(toQColor(m_chart.ChartFrameColor()), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bandRect().adjusted(0, 0, -1, -1));
}
