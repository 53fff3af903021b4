// PlotStamp names one state of what a chart's plot area shows: its item list
// and its layout (size, scales, background). Two equal stamps promise equal
// plot pixels, so a rendering or a search made for one stays valid.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlotStamp
{
    // Raised whenever the list is cleared or the plot's layout changes; the
    // list only grows in between, so its size tells the rest.
    std::uint64_t version = 0;
    std::size_t items = 0;

    bool operator==(const PlotStamp&) const = default;
};
