// CursorOverlay: a chart's cursor read-out. While the mouse is over the plot
// area it marks the item whose X lies nearest to the mouse's with a
// one-pixel cross-hair and shows a boxed label beside it; the label's text
// comes from the owner's formatter, so the chart knows nothing of units.
//
// The label's box is its text's QStaticText size, rounded up to whole
// pixels, plus 3 pixels on each side: a one-pixel frame in the cross-hair's
// colour, then 2 pixels of fill, then the text. At a device pixel ratio
// above 1 the cross-hair is drawn on the kept raster's device pixels over
// the marked point's dot, one widget pixel wide.
//
// The overlay only reads the item list and paints over the rendered plot; it
// never changes the items. It is placed (item found, text formatted, label
// laid out) when the mouse or the plot changes, and drawn on every paint.
#pragma once

#include "rchart/chartitem.h"
#include "rchart/plotstamp.h"
#include "rchart/scalemap.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStaticText>
#include <QString>

#include <functional>
#include <optional>
#include <span>

class QPainter;

// What the owner's formatter learns of the marked item: its index in the item
// list, its data values, and whether Y can be shown on the Y axis at all
// (finite, and above ScaleMap::kLogFloor on a logarithmic axis).
struct CursorItem
{
    int index;
    double x;
    double y;
    bool yOnAxis;
};

// Returns the label's text. Called while the chart places its overlay, from
// mouse events and from paintEvent(): it must not throw or repaint the chart.
using CursorFormatter = std::function<QString(const CursorItem&)>;

// The chart's kept raster, whose device pixels the cross-hair is drawn on so
// that it covers the very dots of the marked point (see PlotRaster): the
// item maps to a dot's corner, the size of the area those corners span, the
// device pixels per widget pixel and a dot's side.
struct CursorDevice
{
    ScaleMap xMap;
    ScaleMap yMap;
    QSize dotArea;
    qreal ratio = 1.0;
    int dot = 1;
};

// The plot as drawn: the items, the maps to plot pixels (0 at the plot
// area's top-left), the plot area in widget pixels, the label's font and the
// raster's device pixels.
struct CursorScene
{
    std::span<const ChartItem> items;
    PlotStamp stamp;
    ScaleMap xMap;
    ScaleMap yMap;
    bool yLogarithmic;
    QRect plot;
    QFont font;
    CursorDevice device;
};

// Colours of the overlay: cross-hair and label frame, label fill, label text.
struct CursorStyle
{
    QColor line;
    QColor fill;
    QColor text;
};

class CursorOverlay
{
public:
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    // An empty formatter gives "x   y" with six significant digits.
    void setFormatter(CursorFormatter formatter);
    bool marksPenMoves() const { return m_withMoves; }
    void setMarksPenMoves(bool on);
    // The mouse in widget pixels; nullopt once it has left the chart. A
    // mouse that moves ends a keyed mark (setIndex).
    void setMouse(std::optional<QPoint> pos);
    // Marks the item at index in place of the one nearest the mouse, wherever
    // the mouse is, until the mouse moves or hide() is called. When the items
    // change the mark stays at index, or goes to the last markable item when
    // there are fewer; an item that cannot be marked marks nothing.
    void setIndex(int index);
    // Removes the marks until the mouse next moves or setIndex is called.
    void hide();

    // Brings the overlay up to date with the scene. Returns the rectangle of
    // widget pixels whose look changed (around the old overlay and the new
    // one); empty when nothing did, which is the case for the same scene and
    // mouse. One rectangle rather than a region of thin strips: a plain
    // rectangular clip lets the plot be copied by Qt's direct blit, where a
    // region of strips goes through its span blender and thread pool at
    // several times the cost.
    QRect place(const CursorScene& scene);
    // Paints the overlay as last placed.
    void draw(QPainter& painter, const CursorStyle& style) const;

    // As last placed: the marked item's index or -1, the label's text and
    // its rectangle in widget pixels (empty when nothing is marked).
    int index() const { return m_index; }
    QString text() const { return m_text; }
    QRect labelRect() const { return m_labelRect; }

private:
    void clear();
    void mark(const CursorScene& scene);
    int markedIndex(const CursorScene& scene);
    QString format(const CursorItem& item) const;
    void layoutLabel(const CursorScene& scene, QPoint anchor);
    void placeCrossHair(const CursorDevice& device, const ChartItem& item);
    QRectF columnLine() const;
    QRectF rowLine() const;
    QRect bounds() const;

    bool m_enabled = false;
    bool m_withMoves = true;
    CursorFormatter m_formatter;
    std::optional<QPoint> m_mouse;
    std::optional<int> m_keyIndex;

    bool m_stale = true;
    PlotStamp m_placedStamp;
    QRect m_placedPlot;
    std::optional<PlotStamp> m_orderStamp;
    bool m_ascending = false;

    int m_index = -1;
    // Cross-hair lines in plot pixels, which place the label; absent when
    // off the plot area. Drawn at the raster's device pixels m_deviceColumn
    // and m_deviceRow, m_dot wide, m_ratio of them to a plot pixel.
    std::optional<int> m_column;
    std::optional<int> m_row;
    int m_deviceColumn = 0;
    int m_deviceRow = 0;
    qreal m_ratio = 1.0;
    int m_dot = 1;
    QRect m_plot;
    QString m_text;
    QStaticText m_label;
    QRect m_labelRect;
    QFont m_font;
};

// Rectangle of a label of the given size beside the cross-hair at anchor:
// right of and above it, flipped to the left where it would cross area's
// right edge and below where it would cross the top. A label that fits on
// neither side is pushed inside area; one larger than area is cut to it.
QRect placeLabel(QPoint anchor, QSize size, const QRect& area);

// The markable item (every item, or drawn points only when marksPenMoves is
// off) steps markable items after from, or before it for negative steps,
// stopping at the first or the last. A from outside the list starts at its
// first markable item (from < 0) or its last (from >= size). -1 when there
// is none.
int stepMarkable(std::span<const ChartItem> items, int from, int steps, bool marksPenMoves);
