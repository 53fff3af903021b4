// One entry of a chart's drawing list, in data units of the first X and Y
// scales.
#pragma once

#include "rchart/rcolor.h"

struct ChartItem
{
    enum Kind : unsigned char { MoveTo, LineTo };

    double x;
    double y;
    TColor color; // the line's colour; unused by MoveTo
    Kind kind;
};
