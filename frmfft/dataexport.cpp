/*
 * Writes a chart's items as CSV rows in the order they are held. Both functions fill a local
 * string through a CsvText writer, header first, and skip whatever is not a LineTo; the spectrum's
 * rows start with a line number looked up from X.
 */
#include "frmfft/dataexport.h"

#include "benchcore/spectrallines.h"

#include "fourier/fastfourier.h"
#include "rchart/chartexport.h"

namespace dataexport {

namespace {

// Room for a row of three numbers in their longest shortest form.
constexpr std::size_t kRowBytes = 3 * 25;

} // namespace

std::string signalCsv(std::span<const ChartItem> items)
{
    std::string out;
    // The extra row is room for the header. The size is an estimate that spares regrowth, not a
    // limit.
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
        // Without a match the field is still written, empty, so frequency and value stay in their
        // columns.
        if (const auto line = spectrallines::exactLine(item.x, fft, samplingInterval))
            csv.number(static_cast<long long>(*line));
        else
            csv.empty();
        csv.number(item.x);
        csv.number(item.y);
        csv.endRow();
    }
    return out;
}

} // namespace dataexport
