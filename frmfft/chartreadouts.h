// Switches on the cursor read-outs of the window's two charts with the texts
// of readoutformat.h. The formatters only read the marked item and the
// engine's size: hovering runs no cycle and draws no noise.
#pragma once

class TFastFourier;
class TRChart;

// The spectrum formatter keeps a reference to fft, which must outlive the
// chart's read-out.
void enableChartReadouts(TRChart& input, TRChart& spectrum, const TFastFourier& fft);
