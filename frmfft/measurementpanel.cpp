#include "frmfft/measurementpanel.h"

#include "analysis/panelformat.h"
#include "frmfft/textgrid.h"

MeasurementPanel::MeasurementPanel(TextGrid* figures, TextGrid* table, QObject* parent)
    : QObject(parent), m_figures(figures), m_table(table)
{
    m_figures->setColumnTemplate(panelformat::figuresTemplate());
    m_table->setColumnTemplate(panelformat::tableTemplate());
}

void MeasurementPanel::refresh(const TFastFourier& fft, const BenchSettings& settings)
{
    m_measurement.update(fft, settings.harmonic, settings.windowItem);
    m_figures->setRows(panelformat::figureRows(m_measurement));
    m_table->setRows(panelformat::tableRows(m_measurement, fft.SpectrumSize()));
}
