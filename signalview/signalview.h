// SignalView: a recording, looked at as the bench looks at its own signal:
// the segment's waveform and the spectrum in dBFS (both zoomable, drawn
// decimated), the tones found in it (frequency, level and amplitude), and
// the settings that make it: channel, first frame, size N, window, and
// Welch averaging over the whole file with its overlap and the number of
// averages. A resizable window of its own; it knows no main window.
//
// Beside the tones, the converter figures of the spectrum shown (the
// average when averaging), read as fftbench dynamic reads them
// (averagefigures::of, harmonics up to the 6th, the largest tone as the
// fundamental, the recording's full scale), so the view and the command
// give the same numbers; the sine fit of the shown segment stands next to
// them as a check by another road. The panel says when the segment is
// clipped and how much a window other than the converter window leaks.
//
// Instead of a recording the view shows a synthetic signal (the Source box,
// or "New Synthetic Signal" in its Signal menu): a tone list with a noise
// model and a quantiser at the view's N and a sample rate of its own,
// synthesised and transformed as the command line does it
// (sourcespectrum), so the figures are those fftbench dynamic --tones
// prints and the tones those measure --tones finds; full scale is the
// quantiser's, and the note says when it clipped.
//
// A file that cannot be read, settings the recording cannot give (a
// segment beyond its end) or text that is no tone list, noise model or
// quantiser, are told through the dialogs' error box and change nothing:
// the view keeps showing what it showed. A long average shows a progress
// dialog whose Cancel leaves the view as it was.
#pragma once

#include "converter/dynamicfigures.h"
#include "converter/sinefit.h"
#include "estimation/tonefinder.h"
#include "estimation/toneslist.h"
#include "sources/recording.h"
#include "sources/signalsource.h"
#include "sources/spectrumaverage.h"

#include <QWidget>

#include <memory>
#include <span>
#include <string>
#include <vector>

class ExportDialogs;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;
class TRChart;

class SignalView : public QWidget
{
    Q_OBJECT
public:
    // dialogs tells of errors; it must outlive the view.
    SignalView(ExportDialogs& dialogs, QWidget* owner);
    ~SignalView() override;

    // Opens path and shows it with the present settings (the channel
    // reset to the first). Answers false, the view unchanged, when the file
    // cannot be read or the settings do not fit it.
    bool openFile(const QString& path);
    // Shows the synthetic signal of the tone fields (a default one at
    // first) and puts the cursor in the tone list. Answers false, the view
    // unchanged, when the fields do not make a signal.
    bool newSynthetic();

    // Empty while a synthetic signal is shown.
    QString path() const;
    // The synthetic signal shown; null while a recording is.
    const signalsource::ToneSource* synthetic() const;
    // The samples of the shown segment (N from its first frame, or the
    // synthetic signal's), before weighting, and their rate and full scale.
    const std::vector<double>& samples() const { return m_samples; }
    double sampleRate() const { return m_sampleRate; }
    double fullScale() const { return m_fullScale; }
    // As shown in the table, largest first.
    const std::vector<toneslist::ReportedTone>& tones() const { return m_tones; }
    std::size_t averages() const { return m_averages; }
    // The figures the panel shows, of the spectrum shown.
    const DynamicFigures& figures() const { return m_figures; }
    const SineFit& sineFit() const { return m_sineFit; }

signals:
    // The user asked for a recording (the Signal menu, Ctrl+O).
    void openRequested();
    // The view shows another signal or segment, or the same another way.
    void shown();

private:
    struct Shown;

    void buildControls();
    void buildMenu(QVBoxLayout& layout);
    QWidget* controlRow();
    QWidget* recordingFields();
    QWidget* syntheticFields();
    // Works out and shows the spectrum of recording under the controls'
    // settings; false (nothing changed) when it fails or is cancelled.
    bool refresh(Recording& recording);
    // The same for the tone fields' signal.
    bool refreshSynthetic();
    void refreshFromControls();
    void sourceChosen();
    void describeRecording();
    // Sets the Source box and its fields' page without a refresh.
    void setSourceBox(bool synthetic);
    void display(Shown shown);
    // The finder and the analyzer for these weights: their tables cost as
    // much as the rest of a refresh, so those of the last few windows (and
    // N) are kept, and going back to one of them forms nothing. Throw as
    // they do.
    const ToneFinder& finderFor(const SpectrumAverage& average);
    const DynamicAnalyzer& analyzerFor(std::span<const long double> weights);
    // An empty average of window at N, kept as the tables are: forming the
    // weights of a long window costs as much as a short average.
    SpectrumAverage& averageFor(const fourier::WindowSpec& window, int N,
                                SegmentTransform transform = SegmentTransform::exact);
    void showWaveform(std::uint64_t start, const std::vector<double>& samples, double fullScale);
    QWidget* figuresPanel();
    void showFigures(const QString& windowText, const std::string& clipping);

    ExportDialogs& m_dialogs;
    std::unique_ptr<Recording> m_recording;
    std::vector<toneslist::ReportedTone> m_tones;
    std::size_t m_averages = 0;
    DynamicFigures m_figures;
    SineFit m_sineFit;
    std::unique_ptr<signalsource::ToneSource> m_synthetic;
    struct KeptFinder
    {
        std::vector<long double> weights;
        double gain = 0;
        std::unique_ptr<ToneFinder> finder;
    };
    struct KeptAnalyzer
    {
        std::vector<long double> weights;
        std::unique_ptr<DynamicAnalyzer> analyzer;
    };
    struct KeptAverage
    {
        fourier::WindowSpec window;
        int size = 0;
        std::unique_ptr<SpectrumAverage> average;
    };
    // The most recently used first.
    std::vector<KeptFinder> m_keptFinders;
    std::vector<KeptAnalyzer> m_keptAnalyzers;
    std::vector<KeptAverage> m_keptAverages;
    // What the shown samples gave, kept while a refresh shows the same ones
    // (a window or an overlap changed): fitting N samples is not cheap.
    std::string m_clipping;
    std::vector<double> m_samples;
    double m_sampleRate = 1;
    double m_fullScale = 1;
    bool m_refreshing = false;

    QLabel* m_file = nullptr;
    QComboBox* m_source = nullptr;
    QStackedWidget* m_sourceFields = nullptr;
    QLineEdit* m_tonesEdit = nullptr;
    QLineEdit* m_noiseEdit = nullptr;
    QLineEdit* m_quantiserEdit = nullptr;
    QDoubleSpinBox* m_toneRate = nullptr;
    QSpinBox* m_channel = nullptr;
    QDoubleSpinBox* m_start = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_window = nullptr;
    QCheckBox* m_average = nullptr;
    QSpinBox* m_overlap = nullptr;
    QDoubleSpinBox* m_rate = nullptr;
    QLabel* m_averagesLabel = nullptr;
    TRChart* m_waveChart = nullptr;
    TRChart* m_spectrumChart = nullptr;
    QTableWidget* m_tonesTable = nullptr;
    QLabel* m_figuresNote = nullptr;
    QTableWidget* m_figuresTable = nullptr;
    QTableWidget* m_harmonicsTable = nullptr;
};
