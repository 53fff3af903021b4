// The signal view's answer to a changed setting, on the offscreen platform:
// one minute of 48 kHz mono 24-bit WAV open and averaged over the whole file
// (50 % overlap) at N, then one setting changed as a user changes it, and the
// view worked out again: the average, the tones found and both charts' data.
// The goal is 100 ms at N = 65536; N = 4096 is the size the view opens at.
// Timed after one round trip between the two settings (see below).
//
// BM_SignalViewChange/0/N: the window, between hft95 and Hamming.
// BM_SignalViewChange/1/N: the overlap, between 50 % and 75 %.
//
// BM_SignalViewSynthetic/N/C: the same answer for a synthetic signal (a
// 16-bit converter's tone with two harmonics in a little noise) of N
// samples: synthesis, the transforms, the tones found, the converter figures
// and the sine fit. C = 0: the window flipped between the converter window
// and hft95; C = 1: the tone's amplitude edited (Enter in the tone list),
// where the view keeps the window's tone finder and analyzer.
#include "bench/recordingfile.h"
#include "frmfft/exportdialogs.h"
#include "signalview/signalview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Any error the view would tell ends the benchmark with it.
class NoDialogs final : public ExportDialogs
{
public:
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    void showError(QWidget*, const QString&, const QString& text) override { error = text; }

    QString error;
};

void BM_SignalViewChange(benchmark::State& state)
{
    const std::string path =
        benchrecording::writeRecording(1, 1, SF_FORMAT_PCM_24 /* as the goal states it */);
    NoDialogs dialogs;
    SignalView view(dialogs, nullptr);
    view.findChild<QComboBox*>(QStringLiteral("SizeBox"))
        ->setCurrentText(QString::number(state.range(1)));
    view.findChild<QCheckBox*>(QStringLiteral("AverageBox"))->setChecked(true);
    if (!view.openFile(QString::fromStdString(path))) {
        const std::string why = "the recording did not open: " + dialogs.error.toStdString();
        state.SkipWithError(why.c_str());
        return;
    }
    auto* window = view.findChild<QComboBox*>(QStringLiteral("WindowBox"));
    auto* overlap = view.findChild<QSpinBox*>(QStringLiteral("OverlapBox"));
    bool flip = false;
    const auto change = [&] {
        flip = !flip;
        if (state.range(0) == 0)
            window->setCurrentText(flip ? QStringLiteral("Hamming") : QStringLiteral("hft95"));
        else
            overlap->setValue(flip ? 75 : 50);
    };
    // One round trip first, as a user comparing two settings has made it:
    // the view keeps each window's tables, and a window's first showing,
    // which forms them, is not what the goal measures.
    change();
    change();
    for (auto _ : state) {
        change();
        benchmark::DoNotOptimize(view.tones().size());
    }
    if (!dialogs.error.isEmpty())
        state.SkipWithError(dialogs.error.toStdString().c_str());
    state.counters["averages"] = double(view.averages());
    std::filesystem::remove(path);
}
BENCHMARK(BM_SignalViewChange)
    ->Args({0, 4096})
    ->Args({1, 4096})
    ->Args({0, 65536})
    ->Args({1, 65536})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SignalViewSynthetic(benchmark::State& state)
{
    NoDialogs dialogs;
    SignalView view(dialogs, nullptr);
    view.findChild<QComboBox*>(QStringLiteral("SizeBox"))
        ->setCurrentText(QString::number(state.range(0)));
    view.findChild<QLineEdit*>(QStringLiteral("NoiseModelEdit"))
        ->setText(QStringLiteral("gaussian:1e-5"));
    view.findChild<QLineEdit*>(QStringLiteral("TonesEdit"))
        ->setText(QStringLiteral("1000.3hz:0.99:0:-90/-100"));
    if (!view.newSynthetic()) {
        const std::string why = "the signal was not made: " + dialogs.error.toStdString();
        state.SkipWithError(why.c_str());
        return;
    }
    auto* window = view.findChild<QComboBox*>(QStringLiteral("WindowBox"));
    auto* tones = view.findChild<QLineEdit*>(QStringLiteral("TonesEdit"));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        if (state.range(1) == 0) {
            window->setCurrentText(flip ? QStringLiteral("kaiser:24") : QStringLiteral("hft95"));
        } else {
            tones->setText(flip ? QStringLiteral("1000.3hz:0.98:0:-90/-100")
                                : QStringLiteral("1000.3hz:0.99:0:-90/-100"));
            emit tones->returnPressed();
        }
        benchmark::DoNotOptimize(view.figures().enobBits.value);
    }
    if (!dialogs.error.isEmpty())
        state.SkipWithError(dialogs.error.toStdString().c_str());
}
BENCHMARK(BM_SignalViewSynthetic)
    ->Args({4096, 0})
    ->Args({65536, 0})
    ->Args({65536, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
