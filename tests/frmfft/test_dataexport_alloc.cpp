// The CSV export allocates its output text once, never per item. This
// executable replaces the global allocator (tests/support/countingallocator)
// to count allocations.
#include "benchcore/testsignal.h"
#include "frmfft/dataexport.h"
#include "tests/support/countingallocator.h"

#include "fourier/fastfourier.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Extreme values have the longest texts, so the reserved room is tested too.
std::vector<ChartItem> items(int count, double x0, double dx)
{
    std::vector<ChartItem> list{{x0, 0, clBlue, ChartItem::MoveTo}};
    for (int i = 1; i < count; ++i)
        list.push_back({x0 + i * dx, -1.2345678901234567e-300 * i, clBlue, ChartItem::LineTo});
    return list;
}

TEST(DataExportAllocations, SignalCsvAllocatesOnlyItsText)
{
    const std::vector<ChartItem> list = items(2049, 0.1, 1.0000000000000002);
    const long before = countingallocator::allocations();
    const std::string csv = dataexport::signalCsv(list);
    EXPECT_EQ(countingallocator::allocations() - before, 1);
    EXPECT_GT(csv.size(), 2048u * 30u);
}

TEST(DataExportAllocations, SpectrumCsvAllocatesOnlyItsText)
{
    TFastFourier fft;
    fft.SetSpectrumSize(2048);
    const double f1 = fft.LineFrequency(1, testsignal::kSamplingInterval);
    const std::vector<ChartItem> list = items(1025, f1, f1);
    const long before = countingallocator::allocations();
    const std::string csv =
        dataexport::spectrumCsv(list, "power_spectrum", fft, testsignal::kSamplingInterval);
    EXPECT_EQ(countingallocator::allocations() - before, 1);
    EXPECT_GT(csv.size(), 1024u * 30u);
}

} // namespace
