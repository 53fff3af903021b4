#include "frmfft/measurementpanel.h"

#include "analysis/panelformat.h"
#include "frmfft/textgrid.h"

MeasurementPanel::MeasurementPanel(TextGrid* figures, TextGrid* table, QObject* parent)
    : QObject(parent), m_figures(figures), m_table(table)
{
    m_figures->setColumnTemplate(panelformat::figuresTemplate());
    m_table->setColumnTemplate(panelformat::tableTemplate());
    m_figures->setCellLabels(TextGrid::CellLabels::LabelValuePairs);
    m_table->setCellLabels(TextGrid::CellLabels::HeaderRowAndColumn);
    m_figures->setAccessibleName(QStringLiteral("Window figures"));
    m_figures->setAccessibleDescription(
        QStringLiteral("Figures of merit of the applied weighting window"));
    m_table->setAccessibleName(QStringLiteral("Component estimates"));
    m_table->setAccessibleDescription(
        QStringLiteral("Each component of the test signal: its true frequency and amplitude, the "
                       "spectrum's estimate of them and the error of the estimate"));
}

void MeasurementPanel::refresh(const TFastFourier& fft, const BenchSettings& settings)
{
    m_measurement.update(fft, settings.harmonic, settings.windowItem);
    m_figures->setRows(panelformat::figureRows(m_measurement));
    m_table->setRows(panelformat::tableRows(m_measurement, fft.SpectrumSize()));
}
