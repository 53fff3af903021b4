#include "frmfft/chartreadouts.h"

#include "benchcore/readoutformat.h"
#include "benchcore/testsignal.h"

#include "fourier/fastfourier.h"
#include "rchart/rchart.h"

// Both curves start with a pen move that is no data: the input's at sample 0
// (samples count from 1), the spectrum's at line 1's frequency with value 0,
// which would hide line 1's own value behind it. So only drawn points are
// marked.
void enableChartReadouts(TRChart& input, TRChart& spectrum, const TFastFourier& fft)
{
    input.SetCursorMarksPenMoves(false);
    input.SetCursorFormatter(
        [](const CursorItem& item) { return readout::inputText(item.x, item.y, item.yOnAxis); });
    input.SetCursorReadout(true);

    spectrum.SetCursorMarksPenMoves(false);
    spectrum.SetCursorFormatter([&fft](const CursorItem& item) {
        const int line = readout::lineAt(item.x, fft.SpectrumSize(), testsignal::kSamplingInterval);
        const double hertz = fft.LineFrequency(line, testsignal::kSamplingInterval);
        return readout::spectrumText(line, hertz, item.y, item.yOnAxis);
    });
    spectrum.SetCursorReadout(true);
}
