#include "rchart/axiszoom.h"

#include <algorithm>
#include <cmath>

namespace {

// The step that lands on the widest span may round to a hair below it; that
// close counts as there, so no sliver of a step follows.
constexpr double kWidestSlack = 1e-9;

} // namespace

AxisZoom::AxisZoom(const TRScale& scale, const ScaleMap& map, double widestSpan)
    : m_range{scale.RangeLow(), scale.RangeHigh()}, m_minRange(scale.MinRange()),
      m_widestSpan(widestSpan), m_log(scale.Logarithmic()), m_map(map)
{
}

std::optional<AxisRange> AxisZoom::zoomedAbout(double px, double factor) const
{
    const double anchor = m_map.transformedAt(px);
    const double low = m_map.transform(m_range.low);
    const double high = m_map.transform(m_range.high);
    if (factor < 1.0 && (high - low) / factor > m_widestSpan) {
        if (high - low >= m_widestSpan * (1.0 - kWidestSlack))
            return std::nullopt;
        factor = (high - low) / m_widestSpan;
    }
    const AxisRange r{m_map.untransform(anchor - (anchor - low) / factor),
                      m_map.untransform(anchor + (high - anchor) / factor)};
    if (r.high - r.low < m_minRange)
        return heldAtMinRange(m_map.untransform(anchor));
    return accepted(r);
}

std::optional<AxisRange> AxisZoom::pannedBy(double px) const
{
    const double shift = m_map.transformedAt(px) - m_map.transformedAt(0.0);
    return accepted({m_map.untransform(m_map.transform(m_range.low) - shift),
                     m_map.untransform(m_map.transform(m_range.high) - shift)});
}

std::optional<AxisRange> AxisZoom::between(double px1, double px2) const
{
    const double v1 = m_map.valueAt(px1);
    const double v2 = m_map.valueAt(px2);
    const AxisRange r{std::min(v1, v2), std::max(v1, v2)};
    if (r.high - r.low < m_minRange)
        return heldAtMinRange(r.low + (r.high - r.low) / 2);
    return accepted(r);
}

// Shrinks the range in force to MinRange in data units, keeping anchor where
// it was in proportion. Shrinking keeps the ends within the range in force,
// so a logarithmic axis stays positive.
std::optional<AxisRange> AxisZoom::heldAtMinRange(double anchor) const
{
    const double share = m_minRange / (m_range.high - m_range.low);
    if (!(share < 1.0))
        return std::nullopt;
    const double low = anchor - (anchor - m_range.low) * share;
    double high = low + m_minRange;
    while (std::isfinite(high) && high - low < m_minRange)
        high = std::nextafter(high, HUGE_VAL);
    return accepted({low, high});
}

std::optional<AxisRange> AxisZoom::accepted(AxisRange r) const
{
    const bool holds =
        r.high > r.low && std::isfinite(r.high - r.low) && r.high - r.low >= m_minRange;
    const bool positive = !m_log || r.low > ScaleMap::kLogFloor;
    if (!holds || !positive || r == m_range)
        return std::nullopt;
    return r;
}
