#include "rchart/scalemap.h"

ScaleMap::ScaleMap(double low, double high, bool logarithmic, double p1, double p2)
    : m_log(logarithmic), m_p1(p1)
{
    m_s1 = transform(low);
    m_factor = (p2 - p1) / (transform(high) - m_s1);
}
