// The window comparison's costs on the offscreen platform: opening it to its
// first paint, and what it adds to a slider step of the main window (the
// cycle, then the event loop's turn, which runs the one coalesced "on this
// signal" update of the eight bench windows and repaints). BM_SliderStep is
// the same step with the comparison closed, for the ratio.
//
// BM_ComparisonToneList/N: the "on this signal" columns' answer to a tone
// list applied (three tones, N samples): its synthesis, the eight bench
// windows' transforms and every estimator's reading of each tone, and the
// table's rows.
#include "comparison/comparisonopener.h"
#include "comparison/comparisonview.h"
#include "frmfft/benchlink.h"
#include "frmfft/frmfft.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWindow>
#include <benchmark/benchmark.h>

namespace {

void waitExposed(QWidget& widget)
{
    for (int k = 0; k < 100 && !(widget.windowHandle() && widget.windowHandle()->isExposed()); ++k)
        QApplication::processEvents();
}

// A shown main window after its first cycle, noise at the top.
struct ShownForm
{
    TForm1 form;

    ShownForm()
    {
        Form1 = &form;
        form.show();
        form.activateWindow();
        waitExposed(form);
        form.ScrollBar1->setValue(0);
        QApplication::processEvents();
    }
    ~ShownForm() { Form1 = nullptr; }
};

void BM_ComparisonViewOpen(benchmark::State& state)
{
    ShownForm shown;
    for (auto _ : state) {
        auto* view = new ComparisonView(shown.form.link(), &shown.form);
        view->show();
        waitExposed(*view);
        while (view->signalStale())
            QApplication::processEvents();
        // The paint the exposure and the update asked for.
        QApplication::processEvents();
        state.PauseTiming();
        delete view;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ComparisonViewOpen)->Unit(benchmark::kMillisecond);

void sliderSteps(benchmark::State& state, ShownForm& shown)
{
    int position = 40;
    for (auto _ : state) {
        shown.form.SBFreq1->setValue(position);
        QApplication::processEvents();
        position = position == 40 ? 41 : 40;
    }
}

void BM_SliderStep(benchmark::State& state)
{
    ShownForm shown;
    sliderSteps(state, shown);
}

BENCHMARK(BM_SliderStep)->Unit(benchmark::kMicrosecond);

void BM_SliderStepWithComparisonOpen(benchmark::State& state)
{
    ShownForm shown;
    auto* opener = new ComparisonOpener(shown.form.link(), shown.form);
    opener->open();
    ComparisonView& view = *opener->view();
    waitExposed(view);
    QApplication::processEvents();
    const int before = view.signalUpdates();
    sliderSteps(state, shown);
    // One update per step: the comparison kept up with every cycle.
    state.counters["updates_per_step"] =
        double(view.signalUpdates() - before) / double(state.iterations());
}

BENCHMARK(BM_SliderStepWithComparisonOpen)->Unit(benchmark::kMicrosecond);

void BM_ComparisonToneList(benchmark::State& state)
{
    ShownForm shown;
    auto* opener = new ComparisonOpener(shown.form.link(), shown.form);
    opener->open();
    ComparisonView& view = *opener->view();
    waitExposed(view);
    view.findChild<QComboBox*>(QStringLiteral("SourceSizeBox"))
        ->setCurrentText(QString::number(state.range(0)));
    view.sourceBox()->setCurrentIndex(int(ComparisonView::SignalChoice::toneList));
    auto* tones = view.findChild<QLineEdit*>(QStringLiteral("SourceTonesEdit"));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        tones->setText(flip ? QStringLiteral("100.3:1,130.7:0.01,400.5:0.1")
                            : QStringLiteral("100.4:1,130.7:0.01,400.5:0.1"));
        emit tones->returnPressed();
        benchmark::DoNotOptimize(view.model()->rows().size());
    }
    if (!view.sourceNote()->text().isEmpty())
        state.SkipWithError(view.sourceNote()->text().toStdString().c_str());
}

BENCHMARK(BM_ComparisonToneList)
    ->Arg(2048)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
