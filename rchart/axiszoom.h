// AxisZoom: the range steps a user's zoom and pan make on one axis, worked
// out from the range in force when the step starts and the plot's map of it;
// the scale itself is not touched.
//
// Steps work in the map's transformed values (the decimal logarithms on a
// logarithmic axis), so every pixel of the plot moves alike. A step returns
// the new range, or nothing when it is refused:
// - a range doubles cannot hold (NaN or infinite ends or span), so zooming
//   out towards overflow stops;
// - an end at or below ScaleMap::kLogFloor on a logarithmic axis, so such an
//   axis never reaches a non-positive end;
// - a span narrower than MinRange that cannot be widened to it (a zoom-in
//   stops at MinRange: the step that would pass it lands on it);
// - a zoom-out beyond the widest span given (in transformed values): the
//   step that would pass it lands on it, and one from there is refused;
// - the range in force itself (nothing to change).
#pragma once

#include "rchart/rscale.h"
#include "rchart/scalemap.h"

#include <cmath>
#include <optional>

struct AxisRange
{
    double low;
    double high;
    bool operator==(const AxisRange&) const = default;
};

class AxisZoom
{
public:
    // map: the plot's map of the scale's current range, in plot pixels;
    // widestSpan: how far zooming out may go, as a span of transformed values
    // (decades on a logarithmic axis), unlimited by default.
    AxisZoom(const TRScale& scale, const ScaleMap& map, double widestSpan = HUGE_VAL);

    AxisRange range() const { return m_range; }
    // Divides the transformed span by factor (above 1 zooms in) about the
    // value at pixel px, which stays at px; zooming out, at most up to the
    // widest span.
    std::optional<AxisRange> zoomedAbout(double px, double factor) const;
    // Moves the range so that every value moves by px pixels.
    std::optional<AxisRange> pannedBy(double px) const;
    // The values at pixels px1 and px2, low to high; a span narrower than
    // MinRange is widened to it about its middle.
    std::optional<AxisRange> between(double px1, double px2) const;

private:
    std::optional<AxisRange> heldAtMinRange(double anchor) const;
    std::optional<AxisRange> accepted(AxisRange r) const;

    AxisRange m_range;
    double m_minRange;
    double m_widestSpan;
    bool m_log;
    ScaleMap m_map;
};
