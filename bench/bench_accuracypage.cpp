// What a running accuracy study costs the main window: a slider step (the
// cycle, then the event loop's turn with the comparison's update and the
// page's progress poll) while the comparison's Accuracy page runs a long
// study on its own threads, against the same step with the page idle. Each
// step is timed on the GUI thread; median_us is the median step.
#include "accuracy/accuracypage.h"
#include "comparison/comparisonopener.h"
#include "comparison/comparisonview.h"
#include "frmfft/benchlink.h"
#include "frmfft/frmfft.h"
#include "widgetkit/rangefield.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void waitExposed(QWidget& widget)
{
    for (int k = 0; k < 100 && !(widget.windowHandle() && widget.windowHandle()->isExposed()); ++k)
        QApplication::processEvents();
}

void BM_SliderStepDuringStudy(benchmark::State& state)
{
    const bool studyRunning = state.range(0) != 0;
    TForm1 form;
    Form1 = &form;
    form.show();
    form.activateWindow();
    waitExposed(form);
    auto* opener = new ComparisonOpener(form.link(), form);
    opener->open();
    ComparisonView& view = *opener->view();
    AccuracyPage& page = *view.accuracyPage();
    view.tabs()->setCurrentWidget(&page);
    waitExposed(view);
    page.drawsField()->setText(QString::number(study::kMaxDraws));
    if (studyRunning)
        page.startButton()->click();
    QApplication::processEvents();

    std::vector<double> steps;
    int position = 40;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        form.SBFreq1->setValue(position);
        QApplication::processEvents();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(took.count());
        steps.push_back(took.count());
        position = position == 40 ? 41 : 40;
    }
    // The study ran all the while: a step finished before it would not count.
    state.counters["study_running"] = page.running() ? 1 : 0;
    page.cancel();
    view.close();
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
    state.counters["median_us"] = steps.empty() ? 0 : steps[steps.size() / 2] * 1e6;
    Form1 = nullptr;
}

BENCHMARK(BM_SliderStepDuringStudy)
    ->ArgName("study")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
