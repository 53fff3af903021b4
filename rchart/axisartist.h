// AxisArtist draws one scale beside the plot area: tick marks, tick labels
// and the grid lines at the major ticks. Everything is laid out by rebuild()
// whenever the scale or the plot area changes, so drawing allocates nothing.
//
// A label's box is its text's QStaticText size rounded up to whole pixels,
// w x h. It is centred on its tick's pixel t, halves rounded down, with its
// top-left corner at (t - w/2, bottom + 7) below the plot area,
// (t - w/2, top - 7 - h) above, (left - 7 - w, t - h/2) on its left and
// (right + 7, t - h/2) on its right, where left..right and top..bottom are
// the plot area's pixels. A box that would stick out of the widget is moved
// back in as far as it fits.
#pragma once

#include "rchart/rscale.h"

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStaticText>

class QPainter;

class AxisArtist
{
public:
    // plot holds the pixels of the plot area, frame included; labels are
    // kept within bounds, the widget's rectangle, as far as they fit.
    void rebuild(const TRScale& scale, const QRect& plot, const QRect& bounds);
    // Tick marks and labels outside the plot area.
    void drawScale(QPainter& painter) const;
    // Lines across the plot area at the major ticks, with the painter's pen.
    void drawGrid(QPainter& painter) const;

private:
    void layoutTicks(const TRScale& scale, const ScaleMap& map, const QRect& plot);
    void layoutLabels(const TRScale& scale, const ScaleMap& map, const QRect& plot,
                      const QRect& bounds);
    static ScaleMap pixelMap(const TRScale& scale, const QRect& plot);

    bool m_visible = false;
    QColor m_scaleColor;
    QColor m_fontColor;
    QFont m_font;
    QList<QLine> m_ticks;
    QList<QLine> m_grid;
    QList<QStaticText> m_labels;
    QList<QPoint> m_labelPos;
};
