// TForm1: the program's main window. Its controls come from the Designer
// description frmfft.ui (members of Ui_TForm1, named as in the description);
// the form adds the engine FFT1, the analysis cycle CalcAndDisplay and the
// event handlers. The form owns its controls and FFT1.
//
// The views beside it and the command line see the form only through
// link() (frmfft/benchlink.h). The form knows none of them: it only says,
// through the link, that a cycle ended or that the comparison was asked for,
// and whoever builds the program opens it.
//
// Every handler makes its one change and ends with CalcAndDisplay, which
// synthesises the test signal, transforms it and redraws both charts before
// it returns.
#pragma once

#include "ui_frmfft.h"

#include "benchcore/benchsettings.h"
#include "benchcore/spectypes.h"
#include "benchcore/windowedtransform.h"
#include "fourier/fastfourier.h"

#include <QWidget>

#include <span>
#include <vector>

class BenchLink;
class ExportActions;
class FormLink;
class MeasurementPanel;

class TForm1 : public QWidget, public Ui_TForm1
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TFastFourier* FFT1 = nullptr;

    // One whole analysis cycle; may be called at any time after construction.
    void CalcAndDisplay();

    // The handlers ignore Sender.
    void FormActivate(QObject* Sender);
    void ScrollBar1Change(QObject* Sender);
    void SBFreq1Change(QObject* Sender);
    void CBoxWindChange(QObject* Sender);
    void RGSpecTypeClick(QObject* Sender);
    void CBLogYClick(QObject* Sender);

    // What the controls mean now. A cycle takes it once at its start; the
    // export asks at the moment it runs, as a control set from code (without
    // a change event) still names what the user will see saved.
    BenchSettings settings() const;

    // Copying and saving the charts' pictures and data; owned by the form.
    ExportActions& exportActions() const { return *m_exportActions; }

    // The real samples the last cycle transformed, x_1 .. x_N before
    // weighting; empty before the first cycle. Valid until the next cycle.
    std::span<const double> lastSamples() const { return m_lastSamples; }
    // The same samples as the last cycle weighted and transformed them, bit
    // for bit; empty before the first cycle. Valid until the next cycle.
    std::span<const double> lastWeightedSamples() const { return m_weighted; }

    // What the views beside the form and the command line may use.
    BenchLink& link() const;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void describeControls();
    void applyFonts();
    void applyChartSettings();
    void createEngine();
    void connectHandlers();
    void centreOnScreen();
    void synthesizeSignal(const BenchSettings& settings);
    void weightAndTransform();
    void drawSpectrum(const BenchSettings& settings);
    void switchToLogAxis();
    void offerComparison();

    bool m_activated = false;
    ExportActions* m_exportActions = nullptr;
    MeasurementPanel* m_panel = nullptr;
    FormLink* m_link = nullptr;
    std::vector<double> m_lastSamples;
    // The test signal's sines (testsignal::fillWaves) for m_wavesHarmonic at
    // m_waves.size() points, and the frequency of lines 1 .. N/2.
    std::vector<long double> m_waves;
    int m_wavesHarmonic = -1;
    std::vector<double> m_lineFrequencies;
    // FFT1's window made ready for its size (kept while neither changes),
    // and the last cycle's samples as it weighted them.
    PreparedWindow m_prepared;
    int m_preparedSize = 0;
    std::vector<double> m_weighted;
};

// The application's main window, created by the program's entry.
extern TForm1* Form1;
