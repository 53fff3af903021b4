// A main window as the program has it after start (FormFixture), with the
// comparison opened as the program opens it: on the bench's request, through
// a ComparisonOpener the form owns.
#pragma once

#include "comparison/comparisonopener.h"
#include "frmfft/benchlink.h"
#include "rchart/rchart.h"
#include "tests/frmfft/formfixture.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

// A chart's items, to compare before and after something that must not
// redraw it.
inline std::vector<ChartItem> itemsOf(const TRChart& chart)
{
    return {chart.Items().begin(), chart.Items().end()};
}

// Same items, bit for bit.
inline bool sameItems(const std::vector<ChartItem>& a, const std::vector<ChartItem>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return std::bit_cast<std::uint64_t>(x.x) == std::bit_cast<std::uint64_t>(y.x) &&
               std::bit_cast<std::uint64_t>(x.y) == std::bit_cast<std::uint64_t>(y.y);
    });
}

class CompareFixture : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        m_opener = new ComparisonOpener(form().link(), form());
    }

    // What F3 and the charts' menus do.
    void openComparison() { emit form().link().comparisonRequested(); }
    // Null until first opened.
    ComparisonView* comparisonView() const { return m_opener->view(); }

private:
    ComparisonOpener* m_opener = nullptr;
};
