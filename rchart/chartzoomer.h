// ChartZoomer: the zoom and pan a user makes on a chart's Scale1X and Scale1Y
// with the wheel, the mouse and keys, attached to one TRChart as a plot
// library attaches its magnifier, panner and rubber-band zoomer to a canvas
// instead of building them into the plot. TRChart::TMouseAction states what
// each gesture does; the steps themselves are AxisZoom's.
//
// While enabled it watches the chart's events through an event filter, takes
// the wheel, mouse and key events that are its own and lets every other one
// reach the chart as if no zoomer were there; disabled, it watches nothing.
//
// It owns the zoom state: each zoomed axis's home range and the range its
// own last step set. The chart reports every other change of those axes
// (axisChangedByOwner), which ends that axis's zoom unless it sets the very
// range shown, and paints the rubber band over its plot with drawBand().
// The chart is the zoomer's parent and outlives it.
#pragma once

#include "rchart/axiszoom.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <array>
#include <optional>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;
class TRChart;

class ChartZoomer : public QObject
{
    Q_OBJECT
public:
    explicit ChartZoomer(TRChart& chart);

    bool isEnabled() const { return m_enabled; }
    // Enabling adds click focus to the chart's focus policy, so that its keys
    // can arrive; disabling takes away only what was added and drops a drag
    // in progress. The ranges stay as they are either way.
    void setEnabled(bool on);

    // Whether an axis shows a range a user step put there.
    bool isZoomed() const { return m_home[0] || m_home[1]; }

    // True while a step of the zoomer's own sets the scales; it repaints the
    // chart once when both are set.
    bool isStepping() const { return m_stepping; }
    // A change of axis 0 (Scale1X) or 1 (Scale1Y) that is not the zoomer's
    // step: the owner's setters, a MinRange that widens the span, a switch
    // of Logarithmic. Unless it leaves the axis on the range the user is
    // looking at, the axis is no longer zoomed and the range in force is its
    // home.
    void axisChangedByOwner(int axis);

    // The rubber band while a band drag is on: dashed, in the chart's frame
    // colour, within the plot area. Draws nothing otherwise.
    void drawBand(QPainter& painter) const;

signals:
    // After every range change a user step makes (a zoom, each pan move, a
    // restore), once per step.
    void rangesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Drag { None, Band, Pan };
    using AxisSteps = std::array<std::optional<AxisRange>, 2>;
    using AxisZooms = std::array<AxisZoom, 2>;

    bool wheel(QWheelEvent& event);
    bool press(QMouseEvent& event);
    void move(const QMouseEvent& event);
    bool release(QMouseEvent& event);
    bool doubleClick(QMouseEvent& event);
    bool key(const QKeyEvent& event);

    TRScale& scale(int axis) const;
    AxisRange shown(int axis) const;
    AxisRange home(int axis) const;
    std::optional<AxisZooms> axisZooms() const;
    void applyView(const AxisSteps& steps);
    void zoomAbout(QPointF px, double factor);
    void panFromPress(QPoint pos);
    void zoomToBand();
    void restoreHome();
    QRect bandRect() const;

    TRChart& m_chart;
    bool m_enabled = false;
    bool m_addedClickFocus = false;

    // Per axis (Scale1X, Scale1Y): the home range while zoomed, and the range
    // the zoomer itself last set, which tells the owner's changes from its own.
    std::array<std::optional<AxisRange>, 2> m_home;
    std::array<AxisRange, 2> m_view{};
    std::array<bool, 2> m_viewLog{};
    bool m_stepping = false;

    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    QPoint m_dragPos;
    // The steps from the ranges in force at the press, so that a long pan
    // gathers no rounding.
    std::optional<AxisZooms> m_pressZooms;
};
