// The colours of the views' curves, one palette for every chart beside the
// main window: curves take them in order, so the same place in a list has
// the same colour in the window comparison and on the Accuracy page. A
// bound or reference curve has its own colour, outside the palette.
#pragma once

#include "rchart/rcolor.h"

#include <array>
#include <cstddef>

namespace curvepalette {

inline constexpr std::array<TColor, 10> kColours{clBlue,   clRed,    0x008000, 0x0080FF, 0x800080,
                                                 0x808000, 0x000080, 0x008080, 0xFF00FF, 0x808080};
inline constexpr TColor kBoundColour = clBlack;

// The k-th curve's colour; the palette repeats after its last.
constexpr TColor colour(std::size_t k)
{
    return kColours[k % kColours.size()];
}

} // namespace curvepalette
