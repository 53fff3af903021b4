// A program of someone else's, built against the installed libraries: it
// transforms a cosine with TFastFourier and draws its spectrum on a TRChart
// rendered offscreen. Exit status 0 when both give what they must.
//
// Both spellings of the engine's header that the project's own code uses
// have to resolve from the installed include directories.
#include "fastfourier.h"
#include "fourier/fastfourier.h"
#include "rchart/rchart.h"

#include <QApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr int kPoints = 64;
constexpr int kLine = 8; // the cosine's frequency in spectral lines

bool fail(const char* what)
{
    std::fprintf(stderr, "consumer: %s\n", what);
    return false;
}

// cos(2 pi kLine n / N) has X(kLine) = N/2 and nothing on the other lines up
// to N/2.
bool transformsACosine(TFastFourier& fft)
{
    fft.SetSpectrumSize(kPoints);
    for (int n = 0; n < kPoints; ++n)
        fft.SetSampleReal(n + 1, std::cos(2 * std::numbers::pi * kLine * n / kPoints));
    fft.RunForward();
    for (int k = 0; k <= kPoints / 2; ++k) {
        const double expected = k == kLine ? kPoints / 2.0 : 0.0;
        if (std::abs(fft.RealPart(k + 1) - expected) > 1e-9 || std::abs(fft.ImagPart(k + 1)) > 1e-9)
            return fail("the transform of the cosine is wrong");
    }
    return true;
}

// Draws the magnitudes; the topmost red pixel must sit above the peak's line.
bool chartsTheSpectrum(const TFastFourier& fft)
{
    TRChart chart;
    chart.resize(300, 200);
    chart.Scale1X().SetRangeLow(0);
    chart.Scale1X().SetRangeHigh(kPoints / 2);
    chart.Scale1Y().SetRangeLow(0);
    chart.Scale1Y().SetRangeHigh(kPoints / 2 + 4);
    chart.SetDataColor(clRed);
    chart.PenMoveTo(0, fft.MagnitudeAt(0));
    for (int k = 1; k <= kPoints / 2; ++k)
        chart.PenDrawTo(k, fft.MagnitudeAt(k));
    const QImage image = chart.grab().toImage();
    const QRect plot = chart.PlotRect();
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFF0000)
                continue;
            const double peakX = plot.left() + (plot.width() - 1) * double(kLine) / (kPoints / 2);
            return std::abs(x - peakX) <= 2.0 ? true : fail("the peak is drawn in the wrong place");
        }
    }
    return fail("the chart shows no curve");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TFastFourier fft;
    return transformsACosine(fft) && chartsTheSpectrum(fft) ? 0 : 1;
}
