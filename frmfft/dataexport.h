// The bench's chart data as CSV text (see chartexport::CsvText for the
// format): a header row naming the columns, then one row per drawn point,
// that is per LineTo item; the MoveTo that starts a curve gives no row. The
// values are the items exactly as the chart holds them, nothing recomputed.
#pragma once

#include "rchart/chartitem.h"

#include <span>
#include <string>
#include <string_view>

class TFastFourier;

namespace dataexport {

// Input chart: "sample,value" with the item's X (the sample number) and Y.
std::string signalCsv(std::span<const ChartItem> items);

// Spectrum chart: "line,frequency_hz,<quantity>" with the spectral line j
// whose fft.LineFrequency(j, samplingInterval) is exactly the item's X, that
// X in hertz, and the item's Y. The line field is left empty for an X that
// is no line's frequency. quantity must not be empty.
std::string spectrumCsv(std::span<const ChartItem> items, std::string_view quantity,
                        const TFastFourier& fft, double samplingInterval);

} // namespace dataexport
