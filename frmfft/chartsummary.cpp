/*
 * Turns a chart's drawn items into one sentence of text. Both summaries pass the items through the
 * same filter, so pen moves and points without a place affect neither. The spectrum's sentence
 * comes from a single walk over neighbouring points that feeds a short sorted table; the signal's
 * comes from running extremes and a sum of squares. No state is kept between calls.
 */
#include "frmfft/chartsummary.h"

#include "benchcore/readoutformat.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace chartsummary {

namespace {

bool counts(const ChartItem& item)
{
    return item.kind == ChartItem::LineTo && hasPlace(item);
}

// The drawn point after index i, if any.
std::optional<std::size_t> nextPoint(std::span<const ChartItem> items, std::size_t i)
{
    for (++i; i < items.size(); ++i)
        if (counts(items[i]))
            return i;
    return std::nullopt;
}

bool ranksAbove(const Peak& a, const Peak& b)
{
    return a.y > b.y || (a.y == b.y && a.x < b.x);
}

// Inserts into a table kept in ranksAbove order. With 9, 5, 2 held, a candidate 7 stops at index
// 1, 5 moves to index 2, 2 drops out and count stays 3; a candidate 1 stays at index 3 and is
// discarded.
void keepLargest(Peaks& found, Peak candidate)
{
    int at = found.count;
    while (at > 0 && ranksAbove(candidate, found.peaks[std::size_t(at - 1)]))
        --at;
    if (at >= int(found.peaks.size()))
        return;
    const int last = std::min(found.count, int(found.peaks.size()) - 1);
    for (int k = last; k > at; --k)
        found.peaks[std::size_t(k)] = found.peaks[std::size_t(k - 1)];
    found.peaks[std::size_t(at)] = candidate;
    found.count = std::min(found.count + 1, int(found.peaks.size()));
}

} // namespace

Peaks largestPeaks(std::span<const ChartItem> items)
{
    Peaks found;
    std::optional<double> left;
    // The index wraps to 0 on the first increment, so the search begins at the first item.
    std::optional<std::size_t> here = nextPoint(items, std::size_t(-1));
    while (here) {
        const std::optional<std::size_t> right = nextPoint(items, *here);
        const ChartItem& item = items[*here];
        const bool aboveLeft = !left || item.y > *left;
        const bool notBelowRight = !right || item.y >= items[*right].y;
        // A lone point has no neighbour and is no peak. On a flat top such as 1, 4, 4, 2 the first
        // 4 passes and the second does not, being no higher than its left.
        if (aboveLeft && notBelowRight && (left || right))
            keepLargest(found, {item.x, item.y});
        left = item.y;
        here = right;
    }
    return found;
}

QString spectrumSummary(std::span<const ChartItem> items)
{
    const Peaks found = largestPeaks(items);
    if (found.count == 0)
        return QStringLiteral("No peaks.");
    QString text = QStringLiteral("Largest peaks: ");
    for (int k = 0; k < found.count; ++k) {
        const Peak& p = found.peaks[std::size_t(k)];
        if (k > 0)
            text += QStringLiteral(", ");
        text += readout::significant(p.x) + QStringLiteral(" Hz ") + readout::significant(p.y);
    }
    return text + QLatin1Char('.');
}

QString signalSummary(std::span<const ChartItem> items)
{
    double low = INFINITY;
    double high = -INFINITY;
    long double squares = 0;
    int count = 0;
    for (const ChartItem& item : items)
        if (counts(item)) {
            low = std::min(low, item.y);
            high = std::max(high, item.y);
            squares += (long double)item.y * item.y;
            ++count;
        }
    // Returns before the division by count and before the infinite start values could reach the
    // text.
    if (count == 0)
        return QStringLiteral("No samples.");
    const double rms = double(std::sqrt(squares / count));
    return QStringLiteral("Minimum %1, maximum %2, RMS %3.")
        .arg(readout::significant(low), readout::significant(high), readout::significant(rms));
}

} // namespace chartsummary
