// Paint cost of a chart the size of the window's charts, holding one input
// cycle's worth of items (a pen move and 2048 lines), the cost of moving its
// cursor read-out, and of a zoom step on a chart of dense curves.
#include "rchart/rchart.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void refill(TRChart& chart, int items)
{
    chart.ClearPlot();
    chart.PenMoveTo(0.0, 0.0);
    for (int i = 1; i < items; ++i)
        chart.PenDrawTo(i, 10.0 * (std::cos(0.5 * i) + std::sin(0.075 * i)));
}

std::unique_ptr<TRChart> makeInputChart(int items)
{
    auto chart = std::make_unique<TRChart>();
    chart->resize(441, 240);
    chart->SetCaption(QStringLiteral("Input Signal"));
    chart->Scale1X().SetRangeHigh(500.0);
    chart->Scale1Y().SetRangeLow(-40.0);
    chart->Scale1Y().SetRangeHigh(40.0);
    chart->SetDataColor(clBlue);
    refill(*chart, items);
    return chart;
}

// Shows the chart and waits until the window system has exposed it, since
// nothing is painted before; false if it never is.
bool showExposed(TRChart& chart)
{
    chart.show();
    for (int i = 0; i < 1000 && !chart.windowHandle()->isExposed(); ++i)
        QCoreApplication::processEvents();
    return chart.windowHandle()->isExposed();
}

// Everything: margins, scales, labels, caption, plot area, grid and curve.
// The chart keeps its rendered plot while the items stay the same, so the
// items are renewed, untimed, before every paint.
void BM_ChartPaint(benchmark::State& state)
{
    const int items = int(state.range(0));
    const auto chart = makeInputChart(items);
    QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        refill(*chart, items);
        state.ResumeTiming();
        chart->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartPaint)->Arg(2049);

// The same paint on a screen of device pixel ratio 2: the plot is rendered
// at device resolution, four times the pixels of BM_ChartPaint's.
void BM_ChartPaintRatioTwo(benchmark::State& state)
{
    const int items = int(state.range(0));
    const auto chart = makeInputChart(items);
    QImage image(chart->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    for (auto _ : state) {
        state.PauseTiming();
        refill(*chart, items);
        state.ResumeTiming();
        chart->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartPaintRatioTwo)->Arg(2049);

// One mouse move over a shown chart with the cursor read-out on, and the
// paint it causes: the overlay moves between two items 50 columns apart.
void BM_CursorMove(benchmark::State& state)
{
    const auto chart = makeInputChart(int(state.range(0)));
    chart->SetCursorReadout(true);
    if (!showExposed(*chart)) {
        state.SkipWithError("chart window not exposed");
        return;
    }
    const QPointF spots[2] = {QPointF(150, 100), QPointF(200, 120)};
    int moves = 0;
    for (auto _ : state) {
        const QPointF at = spots[moves++ % 2];
        QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(chart.get(), &move);
        QCoreApplication::processEvents();
    }
    if (chart->CursorIndex() < 0)
        state.SkipWithError("the cursor marked nothing");
}
BENCHMARK(BM_CursorMove)->Arg(2049);

// The refresh of a shown chart that redraws its plot area only, after a
// cycle's new items (renewed untimed).
void BM_ChartRefreshPlot(benchmark::State& state)
{
    const int items = int(state.range(0));
    const auto chart = makeInputChart(items);
    chart->SetAutoRedraw(true);
    // repaint() paints nothing until the window system has exposed the window.
    if (!showExposed(*chart)) {
        state.SkipWithError("chart window not exposed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        refill(*chart, items);
        state.ResumeTiming();
        chart->RefreshPlot();
    }
}
BENCHMARK(BM_ChartRefreshPlot)->Arg(2049);

// Appending n items one at a time with the smallest block size: the list must
// grow geometrically for this to stay linear in n.
void BM_ChartAppend(benchmark::State& state)
{
    const int items = int(state.range(0));
    for (auto _ : state) {
        TRChart chart;
        chart.SetAllocSize(1);
        chart.PenMoveTo(0.0, 0.0);
        for (int i = 1; i < items; ++i)
            chart.PenDrawTo(i, 0.5 * i);
        benchmark::DoNotOptimize(chart.ItemCount());
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_ChartAppend)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The floor for the same items: a plain vector growing by its own doubling.
// Most of either cost is the first touch of fresh pages, which varies with
// the machine far more than the appending does.
void BM_ChartAppendVectorFloor(benchmark::State& state)
{
    const int items = int(state.range(0));
    for (auto _ : state) {
        std::vector<ChartItem> list;
        for (int i = 0; i < items; ++i)
            list.push_back({double(i), 0.5 * i, clBlue, ChartItem::LineTo});
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_ChartAppendVectorFloor)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A zoomable chart of about 600 x 400 holding four dB responses of 65536
// points each: 32 points per spectral line over lines -1024..1023 of a
// windowed tone's response, which swings through deep nulls between lines.
std::unique_ptr<TRChart> makeResponseChart(bool decimate)
{
    auto chart = std::make_unique<TRChart>();
    chart->resize(600, 400);
    chart->SetMouseAction(maZoom);
    chart->SetDecimation(decimate);
    chart->Scale1X().SetRangeLow(-1024.0);
    chart->Scale1X().SetRangeHigh(1024.0);
    chart->Scale1Y().SetRangeLow(-160.0);
    chart->Scale1Y().SetRangeHigh(10.0);
    const TColor colours[] = {clBlue, clRed, TColor(0x00A000), clBlack};
    constexpr int kPoints = 65536;
    for (int curve = 0; curve < 4; ++curve) {
        chart->SetDataColor(colours[curve]);
        for (int i = 0; i < kPoints; ++i) {
            const double line = -1024.0 + i / 32.0;
            const double u = M_PI * (line + 0.25 * curve);
            const double sinc = std::abs(u) < 1e-12 ? 1.0 : std::sin(u) / u;
            const double db = 20.0 * std::log10(std::abs(sinc) / (1.0 + 0.01 * line * line) + 1e-8);
            if (i == 0)
                chart->PenMoveTo(line, db);
            else
                chart->PenDrawTo(line, db);
        }
    }
    return chart;
}

// One wheel notch over the plot and the repaint it causes, rendered into an
// image as a paint would; the notches alternate in and out so that every
// step draws the same number of points.
void BM_ZoomStepResponse(benchmark::State& state)
{
    const auto chart = makeResponseChart(state.range(0) != 0);
    QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
    const QPointF at(300, 200);
    int steps = 0;
    for (auto _ : state) {
        const int delta = steps++ % 2 == 0 ? 120 : -120;
        QWheelEvent wheel(at, chart->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(chart.get(), &wheel);
        QPainter painter(&image);
        chart->paintChart(painter, chart->rect());
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ZoomStepResponse)
    ->ArgName("decimation")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

} // namespace
