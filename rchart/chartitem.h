// One entry of a chart's drawing list, in data units of the first X and Y
// scales.
#pragma once

#include "rchart/rcolor.h"

#include <cmath>

struct ChartItem
{
    enum Kind : unsigned char { MoveTo, LineTo };

    double x;
    double y;
    TColor color; // the line's colour; unused by MoveTo
    Kind kind;
};

// A NaN or infinite coordinate has no place on the plot: the curve's pen
// lifts there, on screen and in every export alike.
inline bool hasPlace(const ChartItem& item)
{
    return std::isfinite(item.x) && std::isfinite(item.y);
}
