/*
 * Finds the item nearest to a pixel column, by halving when X never decreases and by a full scan
 * otherwise. The caller passes in the result of ascendingX(), so it can keep that answer instead
 * of paying for a walk over the list at each lookup. Both ways settle ties on the lowest index.
 */
#include "rchart/nearestitem.h"

#include <cmath>
#include <limits>

namespace {

class Search
{
public:
    Search(std::span<const ChartItem> items, const ScaleMap& xMap, double px, bool withMoves)
        : m_items(items), m_xMap(xMap), m_px(px), m_withMoves(withMoves)
    {
    }

    int size() const { return int(m_items.size()); }
    double column(int i) const { return m_xMap.toPixel(m_items[std::size_t(i)].x); }
    double distance(int i) const { return std::abs(column(i) - m_px); }
    bool qualifies(int i) const
    {
        return (m_withMoves || m_items[std::size_t(i)].kind != ChartItem::MoveTo) &&
               std::isfinite(column(i));
    }

    // First index whose column is at or right of px; the columns must not
    // decrease.
    int firstAtOrRight() const
    {
        int low = 0;
        int high = size();
        // Items that do not qualify take part too, as they keep the order. Columns 10, 20, 20, 30
        // give 1 for px 20 and size() for px 40.
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (column(mid) < m_px)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    double px() const { return m_px; }

private:
    std::span<const ChartItem> m_items;
    const ScaleMap& m_xMap;
    double m_px;
    bool m_withMoves;
};

int scanAll(const Search& s)
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < s.size(); ++i) {
        if (s.qualifies(i) && s.distance(i) < bestDistance) {
            best = i;
            bestDistance = s.distance(i);
        }
    }
    return best;
}

// The nearest qualifying item on each side of px; on the left, the first of
// a run of equal columns, so that ties keep going to the lowest index.
int searchAscending(const Search& s)
{
    const int split = s.firstAtOrRight();
    int right = split;
    while (right < s.size() && !s.qualifies(right))
        ++right;
    int left = split - 1;
    while (left >= 0 && !s.qualifies(left))
        --left;
    // Coming from the right, left stands on the last of its run. With columns 10, 10, 10, 30 and
    // px 18 it moves from 2 to 0, which wins by 8 against 12. The right side needs no such walk,
    // since split is the first of its run.
    if (left >= 0) {
        const double leftColumn = s.column(left);
        for (int i = left - 1; i >= 0 && s.column(i) == leftColumn; --i) {
            if (s.qualifies(i))
                left = i;
        }
    }
    if (left < 0)
        return right < s.size() ? right : -1;
    if (right >= s.size())
        return left;
    return s.distance(left) <= s.distance(right) ? left : right;
}

} // namespace

bool ascendingX(std::span<const ChartItem> items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        // NaN needs its own test because comparing with it is false and would pass as ordered. An
        // empty list counts as ascending.
        if (std::isnan(items[i].x) || (i > 0 && items[i].x < items[i - 1].x))
            return false;
    }
    return true;
}

int nearestItem(std::span<const ChartItem> items, const ScaleMap& xMap, double px, bool withMoves,
                bool ascending)
{
    const Search search(items, xMap, px, withMoves);
    // The flag is not checked here: true for an unordered list could make the halving drop the
    // nearest item.
    return ascending ? searchAscending(search) : scanAll(search);
}
