// The measurement panel: the applied window's figures of merit above the
// window's title, and below it a table of the test signal's components, each
// with its truth, the spectrum's estimate and the error of the estimate.
//
// Its two text grids are the form's own, placed by the form's description in
// the free area right of the sliders so that they leave the title label
// uncovered; the panel gives them their columns and rows. refresh() is
// called once at the end of every cycle and only reads the engine.
#pragma once

#include "analysis/benchsettings.h"
#include "analysis/measurement.h"

#include <QObject>

class TextGrid;

class MeasurementPanel : public QObject
{
    Q_OBJECT
public:
    // Shows its text in figures and table; parent owns the panel.
    MeasurementPanel(TextGrid* figures, TextGrid* table, QObject* parent);

    // Shows the window selected in the window list and the estimates for
    // fft's spectrum of the test signal with the settings' harmonic, which
    // the cycle has just transformed.
    void refresh(const TFastFourier& fft, const BenchSettings& settings);

    TextGrid* figures() const { return m_figures; }
    TextGrid* table() const { return m_table; }

private:
    Measurement m_measurement;
    TextGrid* m_figures;
    TextGrid* m_table;
};
