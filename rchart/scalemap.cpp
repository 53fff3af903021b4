#include "rchart/scalemap.h"

namespace {

// Differences within a span this narrow are scaled up by a power of two
// (exact) before they meet the pixel factor, which would overflow otherwise.
constexpr int kPrescaleExponent = 600;

} // namespace

ScaleMap::ScaleMap(double low, double high, bool logarithmic, double p1, double p2)
    : m_log(logarithmic), m_p1(p1)
{
    // Where the logarithms of both ends round to one double, the logarithmic
    // curve is straight to far below a pixel: map linearly.
    if (m_log && !(transform(high) > transform(low)))
        m_log = false;
    m_s1 = transform(low);
    const double span = transform(high) - m_s1;
    m_factor = (p2 - p1) / span;
    if (!std::isfinite(m_factor)) {
        m_prescale = std::ldexp(1.0, kPrescaleExponent);
        m_factor = (p2 - p1) / (span * m_prescale);
    }
}
