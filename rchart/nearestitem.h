// Finding the item a chart's cursor marks: the one whose X lies nearest to a
// pixel column of the plot area.
#pragma once

#include "rchart/chartitem.h"
#include "rchart/scalemap.h"

#include <span>

// Whether no item's X is NaN and none is smaller than the one before; such a
// list can be searched by halving.
bool ascendingX(std::span<const ChartItem> items);

// Index of the item whose X maps (by xMap) nearest to column px, or -1 when no
// item qualifies. An item qualifies when its X maps to a finite column and,
// unless withMoves, it is not a pen move. Ties go to the lowest index.
// ascending must be ascendingX(items): then the search halves the list and
// walks only over runs of equal X and of skipped items; otherwise it scans.
int nearestItem(std::span<const ChartItem> items, const ScaleMap& xMap, double px, bool withMoves,
                bool ascending);
