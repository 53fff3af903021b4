/*
 * Ties a measurement of the current spectrum to two text grids and a menu that selects the
 * estimator. After the constructor has set up columns, labels and menu, refresh stores its inputs
 * and show measures and rewrites the rows. setEstimator runs the same show on the stored inputs,
 * so the engine and samples given to refresh must stay alive and in place between cycles.
 */
#include "frmfft/measurementpanel.h"

#include "estimation/panelformat.h"
#include "frmfft/textgrid.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>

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

    m_menu = new QMenu(QStringLiteral("Estimator"), m_table);
    m_menu->setObjectName(QStringLiteral("EstimatorMenu"));
    auto* group = new QActionGroup(m_menu);
    for (const EstimatorKind kind : kEstimatorKinds) {
        const std::string_view name = estimatorkind::name(kind);
        QAction* action =
            m_menu->addAction(QString::fromLatin1(name.data(), qsizetype(name.size())));
        action->setCheckable(true);
        // Has to agree with the estimator m_measurement starts with, as setChecked does not emit
        // triggered.
        action->setChecked(kind == EstimatorKind::ratio);
        action->setActionGroup(group);
        connect(action, &QAction::triggered, this, [this, kind] { setEstimator(kind); });
    }
    if (QWidget* area = m_table->parentWidget())
        area->installEventFilter(this);
}

void MeasurementPanel::setEstimator(EstimatorKind kind)
{
    m_measurement.setEstimators({kind});
    // The kind's value serves as its position in the menu, so kEstimatorKinds must list the kinds
    // in value order. No triggered signal follows, so this does not call back into setEstimator.
    m_menu->actions().at(qsizetype(kind))->setChecked(true);
    // Before the first refresh there is no spectrum to show; the choice then takes effect with
    // that refresh.
    if (m_fft)
        show();
}

bool MeasurementPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu || watched != m_table->parentWidget())
        return QObject::eventFilter(watched, event);
    const QPoint at = static_cast<QContextMenuEvent*>(event)->pos();
    // The position is in the parent's coordinates, as the grids' geometry is, so both grids must
    // share that parent.
    if (!m_table->geometry().contains(at) && !m_figures->geometry().contains(at))
        return QObject::eventFilter(watched, event);
    m_menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
}

void MeasurementPanel::refresh(const TFastFourier& fft, const BenchSettings& settings,
                               std::span<const double> weightedSamples)
{
    m_fft = &fft;
    m_settings = settings;
    m_weighted = weightedSamples;
    show();
}

void MeasurementPanel::show()
{
    // m_fft is not null here: refresh assigns it first and setEstimator tests it.
    const TFastFourier& fft = *m_fft;
    m_measurement.update(fft, m_settings.harmonic, m_settings.windowItem, m_weighted);
    m_figures->setRows(panelformat::figureRows(m_measurement));
    m_table->setRows(panelformat::tableRows(m_measurement, fft.SpectrumSize()));
}
