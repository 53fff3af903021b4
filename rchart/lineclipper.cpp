#include "rchart/lineclipper.h"

namespace {

// One Liang-Barsky edge test for the part t in [t0, t1] of the segment:
// p is the rate at which the segment leaves the edge, q its distance inside.
bool clipEdge(double p, double q, double& t0, double& t1)
{
    if (p == 0.0)
        return q >= 0.0;
    const double r = q / p;
    if (p < 0.0) {
        if (r > t1)
            return false;
        if (r > t0)
            t0 = r;
    } else {
        if (r < t0)
            return false;
        if (r < t1)
            t1 = r;
    }
    return true;
}

} // namespace

bool LineClipper::clip(double& x1, double& y1, double& x2, double& y2) const
{
    // Most segments lie wholly inside or wholly beyond one edge: decide those
    // without division. The comparisons are false for NaN, which falls through.
    const bool in1 = x1 >= m_left && x1 <= m_right && y1 >= m_top && y1 <= m_bottom;
    const bool in2 = x2 >= m_left && x2 <= m_right && y2 >= m_top && y2 <= m_bottom;
    if (in1 && in2)
        return true;
    if ((x1 > m_right && x2 > m_right) || (x1 < m_left && x2 < m_left) ||
        (y1 > m_bottom && y2 > m_bottom) || (y1 < m_top && y2 < m_top))
        return false;
    if (x1 != x1 || y1 != y1 || x2 != x2 || y2 != y2)
        return false;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double t0 = 0.0;
    double t1 = 1.0;
    if (!clipEdge(-dx, x1 - m_left, t0, t1) || !clipEdge(dx, m_right - x1, t0, t1) ||
        !clipEdge(-dy, y1 - m_top, t0, t1) || !clipEdge(dy, m_bottom - y1, t0, t1))
        return false;
    // Endpoints inside stay exactly as given; only cut ends are recomputed.
    const double ox = x1;
    const double oy = y1;
    if (t1 < 1.0) {
        x2 = ox + t1 * dx;
        y2 = oy + t1 * dy;
    }
    if (t0 > 0.0) {
        x1 = ox + t0 * dx;
        y1 = oy + t0 * dy;
    }
    return true;
}
