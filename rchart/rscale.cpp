#include "rchart/rscale.h"

#include "rchart/rcharterror.h"

#include <algorithm>
#include <cmath>

namespace {

// Least pixel distance between labelled ticks: room for a label's width
// along a horizontal axis, for its height and some air along a vertical one.
constexpr double kMinGapHorizontalPx = 50.0;
constexpr double kMinGapVerticalPx = 30.0;

QFont defaultScaleFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(13);
    return f;
}

} // namespace

TRScale::TRScale(TScaleLocation location, bool visible)
    : m_font(defaultScaleFont()), m_visible(visible), m_location(location)
{
    rebuildDivision();
}

bool TRScale::isPositive(double v)
{
    return v > ScaleMap::kLogFloor;
}

// low + span, rounded up where rounding to nearest would fall short of span.
double TRScale::raisedBy(double low, double span)
{
    const double high = low + span;
    return high - low < span ? std::nextafter(high, HUGE_VAL) : high;
}

// high - span, rounded down where rounding to nearest would fall short of span.
double TRScale::loweredBy(double high, double span)
{
    const double low = high - span;
    return high - low < span ? std::nextafter(low, -HUGE_VAL) : low;
}

void TRScale::SetRangeLow(double v)
{
    if (!std::isfinite(v) || (m_log && !isPositive(v)))
        return;
    setRange(v, m_high - v < m_minRange ? raisedBy(v, m_minRange) : m_high);
}

void TRScale::SetRangeHigh(double v)
{
    if (!std::isfinite(v) || (m_log && !isPositive(v)))
        return;
    setRange(v - m_low < m_minRange ? loweredBy(v, m_minRange) : m_low, v);
}

bool TRScale::holdsSpan(double low, double high, double minRange)
{
    return high > low && std::isfinite(high - low) && high - low >= minRange;
}

// Ranges that doubles cannot hold with a finite span of at least MinRange
// are ignored.
void TRScale::setRange(double low, double high)
{
    if (!holdsSpan(low, high, m_minRange))
        return;
    if (m_log && !(isPositive(low) && isPositive(high)))
        throw ERChartError("Logarithmic axis must not be negative.");
    m_low = low;
    m_high = high;
    changed();
}

bool TRScale::SetRange(double low, double high)
{
    if (!holdsSpan(low, high, m_minRange) || (m_log && !(isPositive(low) && isPositive(high))))
        return false;
    if (low == m_low && high == m_high)
        return true;
    m_low = low;
    m_high = high;
    changed();
    return true;
}

void TRScale::SetLogarithmic(bool on)
{
    if (on == m_log || (on && !(isPositive(m_low) && isPositive(m_high))))
        return;
    m_log = on;
    changed();
}

// Widens the span upwards, or downwards where doubles end above; a value
// that neither way can hold, or that would take a logarithmic scale to zero,
// is refused.
void TRScale::SetMinRange(double v)
{
    if (!std::isfinite(v) || v <= 0.0)
        return;
    if (holdsSpan(m_low, m_high, v)) {
        m_minRange = v;
        changed();
        return;
    }
    double low = m_low;
    double high = raisedBy(m_low, v);
    if (!holdsSpan(low, high, v)) {
        high = m_high;
        low = loweredBy(m_high, v);
    }
    if (!holdsSpan(low, high, v) || (m_log && !isPositive(low)))
        return;
    m_minRange = v;
    m_low = low;
    m_high = high;
    changed();
}

void TRScale::SetLabelType(TLabelType t)
{
    m_labelType = t;
    changed();
}

void TRScale::SetDecPlaces(int n)
{
    m_decPlaces = std::clamp(n, -2, 15);
    changed();
}

void TRScale::SetMinTicks(int n)
{
    m_minTicks = std::clamp(n, 1, 50);
    changed();
}

void TRScale::SetShortTicks(bool on)
{
    m_shortTicks = on;
    changed();
}

void TRScale::SetScaleColor(TColor c)
{
    m_scaleColor = c;
    changed();
}

void TRScale::SetFont(const QFont& f)
{
    m_font = f;
    changed();
}

void TRScale::SetFontColor(TColor c)
{
    m_fontColor = c;
    changed();
}

void TRScale::SetVisible(bool on)
{
    m_visible = on;
    changed();
}

void TRScale::SetScaleLocation(TScaleLocation l)
{
    m_location = l;
    changed();
}

void TRScale::setPixelLength(double px)
{
    if (px == m_lengthPx)
        return;
    m_lengthPx = px;
    rebuildDivision();
}

void TRScale::rebuildDivision()
{
    ScaleDivision::Params p;
    p.low = m_low;
    p.high = m_high;
    p.logarithmic = m_log;
    p.minTicks = m_minTicks;
    p.decPlaces = m_decPlaces;
    p.labels = m_labelType == ftNum;
    p.minorTicks = m_shortTicks;
    p.lengthPx = m_lengthPx;
    p.minGapPx = isHorizontal() ? kMinGapHorizontalPx : kMinGapVerticalPx;
    m_division = ScaleDivision::compute(p);
}

void TRScale::changed()
{
    rebuildDivision();
    if (m_onChange)
        m_onChange();
}
