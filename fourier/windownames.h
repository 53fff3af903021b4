// Display names of the weighting windows, indexed by ordinal, so that every
// list of windows a program shows can be checked against the engine's order.
#pragma once

#include "fourier/fastfourier.h"

#include <array>
#include <string_view>

namespace fourier {

// What the program calls applying no weighting at all.
inline constexpr std::string_view kNoWindowName = "None";

inline constexpr std::array<std::string_view, 9> kWindowNames{
    "Rectangle",       "Triangle",         "Cos2",         "Gauss", "Hamming", "Blackman",
    "Blackman-Harris", "Blackman-Nuttall", "User-defined",
};
static_assert(kWindowNames.size() == std::size_t(TFastFourierWgtWin::fwUserDef) + 1,
              "one name per member of the window enumeration");

// The name of a window ordinal; ordinals without a member weight nothing.
constexpr std::string_view windowName(TFastFourierWgtWin window)
{
    const auto ordinal = std::size_t(window);
    return ordinal < kWindowNames.size() ? kWindowNames[ordinal] : kNoWindowName;
}

} // namespace fourier
