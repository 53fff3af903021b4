// The measurement panel: the applied window's figures of merit above the
// window's title, and below it a table of the test signal's components, each
// with its truth, the spectrum's estimate and the error of the estimate.
//
// Its two text grids are the form's own, placed by the form's description in
// the free area right of the sliders so that they leave the title label
// uncovered; the panel gives them their columns and rows. refresh() is
// called once at the end of every cycle and only reads the engine.
//
// The estimator is chosen in the panel's context menu (a right click on
// either grid; the grids themselves take no mouse input, so the panel
// watches their parent). The default, ratio, leaves the panel exactly as it
// always was; another estimator's name shows beside the window's.
#pragma once

#include "benchcore/benchsettings.h"
#include "estimation/measurement.h"

#include <QObject>

class QMenu;
class TextGrid;

class MeasurementPanel : public QObject
{
    Q_OBJECT
public:
    // Shows its text in figures and table; parent owns the panel.
    MeasurementPanel(TextGrid* figures, TextGrid* table, QObject* parent);

    // Shows the window selected in the window list and the estimates for
    // fft's spectrum of the test signal with the settings' harmonic, which
    // the cycle has just transformed; weightedSamples are the samples as it
    // weighted them (empty: unknown), read until the next refresh.
    void refresh(const TFastFourier& fft, const BenchSettings& settings,
                 std::span<const double> weightedSamples = {});

    TextGrid* figures() const { return m_figures; }
    TextGrid* table() const { return m_table; }

    EstimatorKind estimator() const { return m_measurement.estimators().front(); }
    // Measures with kind from now on, and shows the last cycle's spectrum
    // measured with it at once.
    void setEstimator(EstimatorKind kind);
    // The context menu: one checkable entry per estimator.
    QMenu* menu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();

    Measurement m_measurement;
    QMenu* m_menu = nullptr;
    // What the last refresh read, to show another estimator's rows at once.
    const TFastFourier* m_fft = nullptr;
    BenchSettings m_settings;
    std::span<const double> m_weighted;
    TextGrid* m_figures;
    TextGrid* m_table;
};
