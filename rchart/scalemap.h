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

    double toPixel(double v) const { return m_p1 + (transform(v) - m_s1) * m_factor; }
    double transform(double v) const
    {
        if (!m_log)
            return v;
        return std::log10(v > kLogFloor ? v : kLogFloor);
    }

private:
    bool m_log = false;
    double m_s1 = 0.0;
    double m_p1 = 0.0;
    double m_factor = 1.0;
};
