// Cuts straight segments to an axis-aligned rectangle (Liang-Barsky), in
// double precision so the visible part keeps the slope of the whole segment.
#pragma once

class LineClipper
{
public:
    LineClipper(double left, double top, double right, double bottom)
        : m_left(left), m_top(top), m_right(right), m_bottom(bottom)
    {
    }

    // Shortens (x1,y1)-(x2,y2) to its part inside the closed rectangle.
    // Returns false, leaving the points unspecified, when no part is inside
    // or a coordinate is NaN.
    bool clip(double& x1, double& y1, double& x2, double& y2) const;

private:
    double m_left;
    double m_top;
    double m_right;
    double m_bottom;
};
