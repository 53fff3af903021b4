// Maps data values to pixel coordinates along one axis, linearly or by
// decimal logarithm. Values up to 1e-100 count as not positive on a
// logarithmic axis and map to where 1e-100 would lie, at or beyond the low end.
#pragma once

#include <cmath>

class ScaleMap
{
public:
    static constexpr double kLogFloor = 1e-100;

    ScaleMap() = default;
    // low maps to pixel p1, high to pixel p2. Expects low < high, and low > 0
    // when logarithmic.
    ScaleMap(double low, double high, bool logarithmic, double p1, double p2);

    // Finite for any v within the range, however narrow; values far outside
    // may give an infinity, and NaN gives NaN.
    double toPixel(double v) const { return m_p1 + (transform(v) - m_s1) * m_prescale * m_factor; }
    double transform(double v) const
    {
        if (!m_log)
            return v;
        return std::log10(v > kLogFloor ? v : kLogFloor);
    }
    // The inverse of toPixel() up to rounding, for pixels at any distance:
    // the transformed value (the logarithm on a logarithmic axis) at pixel px,
    // and back from a transformed value to data units.
    double transformedAt(double px) const { return m_s1 + (px - m_p1) / m_factor / m_prescale; }
    double untransform(double s) const { return m_log ? std::pow(10.0, s) : s; }
    double valueAt(double px) const { return untransform(transformedAt(px)); }

private:
    bool m_log = false;
    double m_s1 = 0.0;
    double m_p1 = 0.0;
    double m_factor = 1.0;
    // 1, or a power of two that keeps m_factor finite for the narrowest spans.
    double m_prescale = 1.0;
};
