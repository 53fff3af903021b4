/*
 * Maps estimator kinds to names and back through one table, and puts failure reasons into words.
 * parseList splits its text and hands each entry to parse, while acceptedNames builds the list for
 * its error message from the same rows. Matching is exact: case and spaces count.
 */
#include "estimation/estimatorkind.h"

#include <algorithm>
#include <stdexcept>

namespace {

struct Row
{
    EstimatorKind kind;
    std::string_view name;
};

constexpr std::array<Row, kEstimatorKinds.size()> kRows = {{
    {EstimatorKind::ratio, "ratio"},
    {EstimatorKind::dtftPeak, "dtft-peak"},
    {EstimatorKind::quinn2, "quinn2"},
    {EstimatorKind::candan, "candan"},
    {EstimatorKind::jacobsen, "jacobsen"},
    {EstimatorKind::parabolic, "parabolic"},
    {EstimatorKind::lobeFit, "lobe-fit"},
}};

// name() indexes kRows by the enumerator's value, so the enum, kEstimatorKinds and kRows must
// share one order; this compares the two arrays. A forgotten last row would be zero-filled to
// ratio and fail here.
static_assert(
    [] {
        for (std::size_t i = 0; i < kRows.size(); ++i)
            if (kRows[i].kind != kEstimatorKinds[i])
                return false;
        return true;
    }(),
    "the names are listed in the order of kEstimatorKinds");

} // namespace

namespace estimatorkind {

std::string_view name(EstimatorKind kind)
{
    return kRows[std::size_t(kind)].name;
}

std::optional<EstimatorKind> parse(std::string_view name)
{
    for (const Row& row : kRows)
        if (row.name == name)
            return row.kind;
    return std::nullopt;
}

std::string acceptedNames()
{
    std::string names;
    for (const Row& row : kRows)
        names += (names.empty() ? "" : ", ") + std::string(row.name);
    return names;
}

std::vector<EstimatorKind> parseList(std::string_view list)
{
    // Recognised only as the whole text; "ratio,all" throws.
    if (list == "all")
        return {kEstimatorKinds.begin(), kEstimatorKinds.end()};
    std::vector<EstimatorKind> kinds;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma, comma is npos and the huge count is cut to the rest of the
        // text. After a trailing comma, start equals the size, which substr accepts, giving an
        // empty entry that parse rejects.
        const std::string_view entry = list.substr(start, comma - start);
        const std::optional<EstimatorKind> kind = parse(entry);
        if (!kind)
            throw std::invalid_argument("Unknown estimator \"" + std::string(entry) +
                                        "\"; the accepted names are " + acceptedNames() +
                                        " (or all)");
        // "quinn2,ratio,quinn2" yields quinn2, ratio.
        if (std::ranges::find(kinds, *kind) == kinds.end())
            kinds.push_back(*kind);
        if (comma == std::string_view::npos)
            return kinds;
        start = comma + 1;
    }
}

std::string_view reason(Unmeasurable why)
{
    switch (why) {
    case Unmeasurable::none:
        return "";
    case Unmeasurable::noPeak:
        return "not measurable: no line near the component rises above zero";
    case Unmeasurable::zeroLine:
        return "not measurable: a line the estimator reads is zero";
    case Unmeasurable::lobeAtEdge:
        return "not measurable: the lines it reads reach DC or Nyquist";
    case Unmeasurable::outsidePeak:
        return "not measurable: the estimate left the peak, the lines hold no lone tone";
    case Unmeasurable::noWindow:
        return "not measurable: the window's weights sum to zero or give the estimator nothing to "
               "work with";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compiler
    // switch warnings can reveal an unhandled one.
    return "not measurable";
}

} // namespace estimatorkind
