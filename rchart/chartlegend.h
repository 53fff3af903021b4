// ChartLegend: the key to a chart's curves, a framed box inside the plot area
// with one row per entry: a short line in the entry's colour, then its name.
// It is laid out when the entries or the font change, so drawing only reads.
//
// The box sits kInsetPx inside the plot frame, in the corner whose box
// covers the fewest item points (items with a place, at the pixels the
// curve drawing rounds them to); ties go to top-right, top-left,
// bottom-right, bottom-left in that order.
#pragma once

#include "rchart/chartitem.h"
#include "rchart/rcolor.h"
#include "rchart/scalemap.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <span>
#include <vector>

class QPainter;

struct LegendEntry
{
    QString name;
    TColor color;
};

class ChartLegend
{
public:
    static constexpr int kInsetPx = 4;

    const std::vector<LegendEntry>& entries() const { return m_entries; }
    void setEntries(std::vector<LegendEntry> entries);
    void setFont(const QFont& font);
    bool isEmpty() const { return m_entries.empty(); }
    // The box's size in pixels, as laid out for the entries and the font.
    QSize boxSize() const { return m_boxSize; }

    // The box in widget pixels for the items as the maps place them on plot
    // (maps in plot pixels, 0 at plot's top-left); empty without entries.
    QRect placedBox(std::span<const ChartItem> items, const ScaleMap& xMap, const ScaleMap& yMap,
                    const QRect& plot) const;
    // Fill, frame and text colours; clipped to plot.
    void draw(QPainter& painter, const QRect& box, const QRect& plot, QColor fill, QColor frame,
              QColor text) const;

private:
    void layout();

    std::vector<LegendEntry> m_entries;
    QFont m_font;
    QSize m_boxSize;
    int m_rowHeight = 0;
    int m_ascent = 0;
};
