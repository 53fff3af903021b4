#include "frmfft/dataexport.h"

#include "fourier/fastfourier.h"
#include "rchart/chartexport.h"

#include <climits>
#include <cmath>

namespace dataexport {

namespace {

// Room for a row of three numbers in their longest shortest form.
constexpr std::size_t kRowBytes = 3 * 25;

// The line drawn at frequency f, or -1 when none is exactly there. The
// frequency was rounded from j / samplingInterval / N, so f * samplingInterval
// * N lies within a few units in the last place of j; rounding finds the only
// candidate and the engine's own formula confirms it.
long long lineAt(double f, const TFastFourier& fft, double samplingInterval)
{
    const long double estimate =
        static_cast<long double>(f) * samplingInterval * fft.SpectrumSize();
    if (!std::isfinite(estimate) || std::fabs(estimate) > INT_MAX)
        return -1;
    const auto j = static_cast<int>(std::llround(estimate));
    return fft.LineFrequency(j, samplingInterval) == f ? j : -1;
}

} // namespace

std::string signalCsv(std::span<const ChartItem> items)
{
    std::string out;
    out.reserve((items.size() + 1) * kRowBytes);
    chartexport::CsvText csv(out);
    csv.field("sample");
    csv.field("value");
    csv.endRow();
    for (const ChartItem& item : items) {
        if (item.kind != ChartItem::LineTo)
            continue;
        csv.number(item.x);
        csv.number(item.y);
        csv.endRow();
    }
    return out;
}

std::string spectrumCsv(std::span<const ChartItem> items, std::string_view quantity,
                        const TFastFourier& fft, double samplingInterval)
{
    std::string out;
    out.reserve((items.size() + 1) * kRowBytes);
    chartexport::CsvText csv(out);
    csv.field("line");
    csv.field("frequency_hz");
    csv.field(quantity);
    csv.endRow();
    for (const ChartItem& item : items) {
        if (item.kind != ChartItem::LineTo)
            continue;
        const long long line = lineAt(item.x, fft, samplingInterval);
        if (line >= 0)
            csv.number(line);
        else
            csv.empty();
        csv.number(item.x);
        csv.number(item.y);
        csv.endRow();
    }
    return out;
}

} // namespace dataexport
