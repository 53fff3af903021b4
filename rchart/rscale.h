// TRScale: one axis of a chart. Holds the range, the mapping mode and the
// settings for ticks and labels, enforces the range rules, and keeps the
// division (tick values and label texts) for its current pixel length, so
// that painting only reads it.
//
// Range rules:
// - The span never drops below MinRange: a new end that would bring it below
//   also moves the other end, and a new MinRange widens the span, upwards
//   where doubles allow, else downwards. A value that doubles cannot hold
//   that way is refused and changes nothing.
// - Values up to 1e-100 count as not positive. A logarithmic scale ignores a
//   new end that is not positive; switching to logarithmic is ignored unless
//   both ends are positive.
// - A change that would leave a logarithmic scale with an end that is not
//   positive raises ERChartError and changes nothing.
// - NaN and infinite values are ignored.
#pragma once

#include "rchart/rcolor.h"
#include "rchart/scaledivision.h"
#include "rchart/scalemap.h"

#include <QFont>
#include <QStringList>

#include <functional>

enum TScaleLocation { slBottom, slTop, slLeft, slRight };
enum TLabelType { ftNum, ftNoFigs };

class TRScale
{
public:
    explicit TRScale(TScaleLocation location = slBottom, bool visible = true);

    double RangeLow() const { return m_low; }
    void SetRangeLow(double v);
    double RangeHigh() const { return m_high; }
    void SetRangeHigh(double v);
    // Both ends at once, with one change: refused, changing nothing and
    // returning false, unless low < high with a finite span of at least
    // MinRange, and both ends positive on a logarithmic scale.
    bool SetRange(double low, double high);
    bool Logarithmic() const { return m_log; }
    void SetLogarithmic(bool on);
    double MinRange() const { return m_minRange; }
    // Must be positive and finite, and a span that doubles can hold from the
    // current ends (see the range rules); other values are ignored.
    void SetMinRange(double v);

    TLabelType LabelType() const { return m_labelType; }
    void SetLabelType(TLabelType t);
    // See ScaleDivision::Params::decPlaces; values outside -2..15 are clamped.
    int DecPlaces() const { return m_decPlaces; }
    void SetDecPlaces(int n);
    // Clamped to 1..50.
    int MinTicks() const { return m_minTicks; }
    void SetMinTicks(int n);
    bool ShortTicks() const { return m_shortTicks; }
    void SetShortTicks(bool on);
    TColor ScaleColor() const { return m_scaleColor; }
    void SetScaleColor(TColor c);
    QFont Font() const { return m_font; }
    void SetFont(const QFont& f);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor c);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    TScaleLocation ScaleLocation() const { return m_location; }
    void SetScaleLocation(TScaleLocation l);

    bool isHorizontal() const { return m_location == slBottom || m_location == slTop; }
    // Data-to-pixel mapping onto the pixel span p1 (low end) to p2 (high end).
    ScaleMap map(double p1, double p2) const { return ScaleMap(m_low, m_high, m_log, p1, p2); }

    // The division for the pixel length last given by the owning chart.
    const ScaleDivision& division() const { return m_division; }
    QStringList TickLabels() const { return m_division.labels(); }
    double pixelLength() const { return m_lengthPx; }
    void setPixelLength(double px);
    // Called after every change of a setting; the chart uses it to refresh
    // its cached drawing and, when it redraws automatically, to repaint.
    void setChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

private:
    static bool isPositive(double v);
    static double raisedBy(double low, double span);
    static double loweredBy(double high, double span);
    static bool holdsSpan(double low, double high, double minRange);
    void setRange(double low, double high);
    void rebuildDivision();
    void changed();

    double m_low = 0.0;
    double m_high = 1.0;
    double m_minRange = 1e-10;
    bool m_log = false;
    TLabelType m_labelType = ftNum;
    int m_decPlaces = -2;
    int m_minTicks = 3;
    bool m_shortTicks = false;
    TColor m_scaleColor = clBlack;
    QFont m_font;
    TColor m_fontColor = clWindowText;
    bool m_visible = true;
    TScaleLocation m_location = slBottom;
    double m_lengthPx = 0.0;
    ScaleDivision m_division;
    std::function<void()> m_onChange;
};
