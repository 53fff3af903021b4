// ComparisonView's signal: the main window's or a tone list, the windows
// applied to it, its estimates and the best pair among them.
#include "comparison/comparisonentry.h"
#include "comparison/comparisonview.h"

#include "benchcore/testsignal.h"
#include "converter/sourcespectrum.h"
#include "estimation/panelformat.h"
#include "frmfft/benchlink.h"
#include "signalview/recordingopener.h"
#include "signalview/signalview.h"
#include "widgetkit/tonesourcetext.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <cmath>
#include <stdexcept>

// A pair's window and estimator as the best table names them.
QString ComparisonView::pairName(const SignalComparison::BestPair& pair) const
{
    return QStringLiteral("%1 / %2").arg(
        shownName(pair.window), QString::fromLatin1(estimatorkind::name(pair.estimator).data()));
}

// The pair is the one nearest in frequency; the last cell says so, and
// names the pair that reads the amplitude nearer when there is one, since a
// user reads both errors (a clipped tone is read low by every pair).
QStringList ComparisonView::bestCells(const QString& name,
                                      const std::optional<SignalComparison::BestPair>& best,
                                      const std::optional<SignalComparison::BestPair>& amplitude,
                                      const QString& none) const
{
    if (!best)
        return {name, none};
    QString why = QStringLiteral("nearest in frequency and in amplitude");
    // Magnitudes are compared, and strictly: with the best pair at -0.5 % and another at 0.2 % the
    // other is named, while 0.5 % against -0.5 % is no nearer and keeps the first wording.
    if (amplitude &&
        std::abs(amplitude->error.amplitudeError) < std::abs(best->error.amplitudeError))
        why = QStringLiteral("nearest in frequency; %1 reads the amplitude nearer: %2 %")
                  .arg(pairName(*amplitude),
                       panelformat::signedFixed(amplitude->error.amplitudeError, 3));
    return {name,
            shownName(best->window),
            QString::fromLatin1(estimatorkind::name(best->estimator).data()),
            panelformat::signedFixed(best->error.lineError, 5),
            panelformat::signedFixed(best->error.amplitudeError, 3),
            why};
}

// On one line each; the reason, which may be long, also as a tool tip.
void ComparisonView::setBestRow(int row, const QStringList& cells)
{
    // Runs over the table's columns, not the cells, so a two-cell row such as "truth unknown" also
    // overwrites what an earlier, fuller row left in columns 2 to 5. The table owns its items and
    // deletes the one replaced.
    for (int column = 0; column < m_bestTable->columnCount(); ++column) {
        auto* item = new QTableWidgetItem(column < cells.size() ? cells[column] : QString());
        if (column + 1 == m_bestTable->columnCount())
            item->setToolTip(item->text());
        m_bestTable->setItem(row, column, item);
    }
}

// Fills the best table from one of two comparisons: the tone source's while m_sourceShown is set,
// otherwise the main window's. Both paths set the row count first, because setItem ignores rows
// outside the table.
void ComparisonView::refreshBest()
{
    if (m_sourceShown) {
        // applySource sets the flag along with the model's tone columns and sourceChosen clears
        // the two together, so the optional has a value here. Names and results share the index t
        // because applySource takes both from one tone list.
        const auto& columns = *m_model->toneColumns();
        m_bestTable->setRowCount(int(columns.names.size()));
        for (std::size_t t = 0; t < columns.names.size(); ++t) {
            if (!columns.truthKnown) {
                setBestRow(int(t), {columns.names[t], QStringLiteral("truth unknown")});
                continue;
            }
            setBestRow(int(t), bestCells(columns.names[t], m_sourceComparison.bestTone(t),
                                         m_sourceComparison.nearestToneAmplitude(t),
                                         QStringLiteral("none measured it")));
        }
        // The tones' names are longer than the components'.
        m_bestTable->resizeColumnToContents(0);
        return;
    }
    const auto components = testsignal::components(m_bench.settings().harmonic);
    m_bestTable->setRowCount(int(components.size()));
    for (std::size_t c = 0; c < components.size(); ++c)
        setBestRow(int(c),
                   bestCells(panelformat::componentName(components[c]), m_comparison.best(c),
                             m_comparison.nearestAmplitude(c), QStringLiteral("none measured it")));
}

void ComparisonView::cycleFinished()
{
    // A hidden view only notes that it is stale, and showEvent catches up later. A visible one
    // starts the zero timer, so several cycles within one turn of the event loop cost a single
    // refresh.
    m_stale = true;
    if (isVisible() && !m_pending.isActive())
        m_pending.start();
}

void ComparisonView::refreshSignal()
{
    m_stale = false;
    ++m_signalUpdates;
    const std::span<const double> samples = m_bench.lastSamples();
    const int harmonic = m_bench.settings().harmonic;
    // Empty samples keep the comparison's previous results; the headings and the list are still
    // brought up to date.
    if (!samples.empty())
        m_comparison.update(samples, harmonic);
    m_model->setComponents(testsignal::components(harmonic));
    refreshList();
}

// The listed windows as the engine applies them at N points.
std::vector<AppliedWindow> ComparisonView::appliedWindowsAt(int N) const
{
    // The entries hold their windows ready at the view's own size, so only another length needs
    // new ones: with m_size 2048 and a tone list of 4096 points, each spec is worked out again at
    // 4096.
    if (N == m_size)
        return appliedWindows();
    std::vector<AppliedWindow> windows;
    windows.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        windows.push_back(windowedtransform::appliedWindow(entry.spec, std::size_t(N)));
    return windows;
}

ComparisonView::SignalChoice ComparisonView::source() const
{
    // The index is cast as it stands, so the items buildSourceRow adds must keep the order of
    // SignalChoice's enumerators.
    return SignalChoice(m_sourceBox->currentIndex());
}

void ComparisonView::sourceChosen()
{
    m_toneFields->setVisible(source() == SignalChoice::toneList);
    m_sourceNote->clear();
    // Going back to the main window reads no samples, because refreshSignal updates m_comparison
    // whichever source is chosen. The flag and the tone columns go before the list is refreshed,
    // so that it is filled for the components again.
    if (source() == SignalChoice::mainWindow) {
        m_sourceShown = false;
        m_model->setToneColumns(std::nullopt);
        refreshList();
        return;
    }
    applySource();
}

// Reads the chosen source, compares the windows on it and gives the model its tone columns. On
// false the note tells why and the columns applied last stay: after a switch from the main window
// to an unreadable tone list, the table still shows the components.
bool ComparisonView::applySource()
{
    if (source() == SignalChoice::mainWindow)
        return true;
    std::vector<double> samples;
    std::vector<signalsource::TrueTone> tones;
    double hertzPerLine = 1;
    bool truthKnown = true;
    const bool read = source() == SignalChoice::toneList
                          ? readToneList(samples, tones, hertzPerLine)
                          : readSignalWindow(samples, tones, hertzPerLine, truthKnown);
    if (!read)
        return false;
    m_sourceNote->setText(truthKnown ? QString()
                                     : QStringLiteral("A recording: its truth is unknown, so each "
                                                      "window's reading of the tones the Signal "
                                                      "window found is shown, without errors."));
    // A window needs as many points as the signal, so the windows are set for this length before
    // the tones are read with them.
    m_sourceComparison.setWindows(appliedWindowsAt(int(samples.size())));
    m_sourceComparison.updateTones(samples, tones);
    ComparisonModel::ToneColumns columns;
    columns.truthKnown = truthKnown;
    columns.hertzPerLine = hertzPerLine;
    for (std::size_t t = 0; t < tones.size(); ++t)
        columns.names.push_back(
            truthKnown
                ? QStringLiteral("tone %1 at line %2").arg(t + 1).arg(tones[t].line, 0, 'g', 8)
                : QStringLiteral("tone %1 at %2 Hz")
                      .arg(t + 1)
                      .arg(tones[t].line * hertzPerLine, 0, 'f', 3));
    m_sourceShown = true;
    m_model->setToneColumns(std::move(columns));
    refreshList();
    m_table->resizeColumnsToContents();
    return true;
}

bool ComparisonView::readToneList(std::vector<double>& samples,
                                  std::vector<signalsource::TrueTone>& tones, double& hertzPerLine)
{
    std::unique_ptr<signalsource::ToneSource> made;
    // An invalid_argument from the parsing becomes the note, and nothing has been written to the
    // output arguments by then. Other exceptions pass on to the caller.
    try {
        made = tonesourcetext::parse(m_tonesEdit->text(), m_noiseEdit->text(),
                                     m_quantiserEdit->text(), m_sizeBox->currentData().toInt(),
                                     tonesourcetext::parseRate(m_rateEdit->text()));
    } catch (const std::invalid_argument& e) {
        m_sourceNote->setText(QString::fromStdString(e.what()));
        return false;
    }
    sourcespectrum::draw(*made, samples);
    tones = made->tones();
    hertzPerLine = made->sampleRate() / made->size();
    m_toneSource = std::move(made);
    return true;
}

bool ComparisonView::readSignalWindow(std::vector<double>& samples,
                                      std::vector<signalsource::TrueTone>& tones,
                                      double& hertzPerLine, bool& truthKnown)
{
    const SignalView* view = m_recordings ? m_recordings->view() : nullptr;
    // Covers an opener never given, a window not made yet and one without samples; the last check
    // also keeps the division below from meeting a zero count.
    if (view == nullptr || view->samples().empty()) {
        m_sourceNote->setText(QStringLiteral("The Signal window shows nothing yet: open a "
                                             "recording or a synthetic signal there (Ctrl+O, "
                                             "Ctrl+N)."));
        return false;
    }
    samples = view->samples();
    hertzPerLine = view->sampleRate() / double(samples.size());
    truthKnown = view->synthetic() != nullptr;
    if (truthKnown) {
        tones = view->synthetic()->tones();
        return true;
    }
    // Without a truth, the tones the Signal window found become the list, by line and amplitude.
    // If there are none, samples and hertzPerLine are already written, but applySource drops them
    // on false.
    tones.clear();
    for (const toneslist::ReportedTone& tone : view->tones())
        tones.push_back({tone.line, tone.amplitude});
    if (tones.empty()) {
        m_sourceNote->setText(QStringLiteral("The Signal window found no tone to read."));
        return false;
    }
    return true;
}

std::vector<AppliedWindow> ComparisonView::appliedWindows() const
{
    std::vector<AppliedWindow> windows;
    windows.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        windows.push_back(entry.applied);
    return windows;
}
