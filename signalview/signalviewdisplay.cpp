// SignalView showing a refresh: the waveform, the spectrum in dBFS, the
// tones table and the figures panel with its note.
#include "signalview/signalview.h"
#include "signalview/signalviewparts.h"

#include "rchart/rchart.h"
#include "sources/signalsource.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLatin1Char>
#include <QScrollBar>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <algorithm>

using namespace signalviewparts;

namespace {

// Lowest level the spectrum chart draws, in dBFS (a 24-bit converter's
// noise lies near -150).
constexpr double kFloorDbfs = -200;

// As fftbench dynamic prints a figure in its table, so the two read alike.
QString numberText(double value)
{
    // Six significant digits, trailing zeros dropped: 98.0912345 reads 98.0912. From 1e6 up the
    // form changes, and 1234567 reads 1.23457e+06.
    return QString::number(value, 'g', 6);
}

// A level to two decimals; one that rounds to zero reads 0.00, not -0.00 (a
// full-scale tone a hair below 0 dBFS is at full scale as far as two
// decimals can tell).
QString levelText(double dbfs)
{
    // An amplitude of 0.99998 against a full scale of 1 is -0.00017 dBFS: it prints as "-0.00" and
    // loses its first character. A level of -0.006 prints as "-0.01" and keeps it.
    QString text = QString::number(dbfs, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text.remove(0, 1);
    return text;
}

const QString kNotMeasurable = QStringLiteral("not measurable");

// The caller hands the item to a table, which then owns it. A figure that is not measured gives
// its reason as a tooltip, and its value is not read.
QTableWidgetItem* figureItem(const Figure& figure)
{
    auto* item =
        new QTableWidgetItem(figure.measured() ? numberText(figure.value) : kNotMeasurable);
    if (!figure.measured())
        item->setToolTip(QString::fromStdString(figure.reason));
    return item;
}

// The width that shows all of table's columns, its vertical header, frame
// and scroll bar.
int wholeWidth(const QTableWidget& table)
{
    int width = table.verticalHeader()->sizeHint().width() + 2 * table.frameWidth() +
                table.verticalScrollBar()->sizeHint().width();
    // sizeHintForColumn() is public in QAbstractItemView but protected in QTableView, hence the
    // base reference; the call still reaches the table's own override.
    const QAbstractItemView& view = table;
    for (int c = 0; c < table.columnCount(); ++c)
        width += std::max(view.sizeHintForColumn(c), table.horizontalHeader()->sectionSizeHint(c));
    return width;
}

} // namespace

// Takes the refresh by value and moves its parts into the members. The figures and the fit have to
// be there before showFigures(), which reads the members, not s. The samples move last, since the
// waveform needs them, and shown() goes out only when members and widgets agree.
void SignalView::display(Shown s)
{
    const int N = int(s.samples.size());
    m_tones = std::move(s.tones);
    m_averages = s.averages;
    m_averagesLabel->setText(QStringLiteral("Averages: %1").arg(s.averages));
    m_figures = std::move(s.figures);
    m_sineFit = std::move(s.fit);
    m_clipping = s.clipping;
    m_sampleRate = s.sampleRate;
    m_fullScale = s.fullScale;
    showWaveform(s.start, s.samples, s.fullScale);
    showFigures(s.defaultWindow ? QString() : m_windowText, s.clipping);

    const double rate = s.sampleRate;
    m_spectrumChart->ClearPlot();
    m_spectrumChart->SetDataColor(clRed);
    m_spectrumChart->Scale1X().SetRange(0, rate / 2);
    m_spectrumChart->Scale1Y().SetRange(kFloorDbfs, 10);
    for (std::size_t k = 0; k < s.magnitudes.size(); ++k) {
        // Dividing by the coherent gain takes out the window's own scaling, so a tone on a line
        // reads the same level under different windows. kFloorDbfs stands first in std::max so
        // that minus infinity or a NaN also ends at -200 instead of reaching the chart.
        const double level = std::max(
            kFloorDbfs, signalsource::levelDbfs(s.magnitudes[k] / s.coherentGain, s.fullScale));
        const double hertz = double(k) * rate / N;
        if (k == 0)
            m_spectrumChart->PenMoveTo(hertz, level);
        else
            m_spectrumChart->PenDrawTo(hertz, level);
    }
    m_spectrumChart->RefreshPlot();

    // Lowering the count deletes the surplus rows of an earlier, longer list; setItem() below
    // replaces and deletes the old items of the rows that stay.
    m_tonesTable->setRowCount(int(m_tones.size()));
    for (std::size_t t = 0; t < m_tones.size(); ++t) {
        const toneslist::ReportedTone& tone = m_tones[t];
        const QStringList cells{QString::number(tone.frequencyHz, 'f', 3),
                                levelText(tone.levelDbfs), QString::number(tone.amplitude, 'g', 6)};
        for (int c = 0; c < cells.size(); ++c)
            m_tonesTable->setItem(int(t), c, new QTableWidgetItem(cells[c]));
    }
    m_samples = std::move(s.samples);
    emit shown();
}

void SignalView::showWaveform(std::uint64_t start, const std::vector<double>& samples,
                              double fullScale)
{
    const int N = int(samples.size());
    m_waveChart->ClearPlot();
    m_waveChart->SetDataColor(clBlue);
    // N frames from start end at start + N - 1: a start of 100 with N = 4096 spans 100 to 4195.
    m_waveChart->Scale1X().SetRange(double(start), double(start) + N - 1);
    m_waveChart->Scale1Y().SetRange(-fullScale, fullScale);
    for (int i = 0; i < N; ++i) {
        const double frame = double(start) + i;
        if (i == 0)
            m_waveChart->PenMoveTo(frame, samples[std::size_t(i)]);
        else
            m_waveChart->PenDrawTo(frame, samples[std::size_t(i)]);
    }
    m_waveChart->RefreshPlot();
}

// windowText is empty for the default window, which leaves out the note about it; the column
// header takes m_windowText instead and so names the window either way.
void SignalView::showFigures(const QString& windowText, const std::string& clipping)
{
    const DynamicFigures& f = m_figures;
    // The frequency is a plain number with no reason of its own, so a failed analysis is turned
    // into a figure that is not measurable; otherwise whatever number it holds would be shown as a
    // result.
    const Figure fundamentalHz =
        f.failure.empty() ? Figure::of(f.fundamentalHz) : Figure::notMeasurable(f.failure);
    const Figure* column[kFigureRows] = {&f.snrDb,
                                         &f.sinadDb,
                                         &f.thdDb,
                                         &f.sfdrDb,
                                         &f.sfdrHz,
                                         &f.enobBits,
                                         &f.noiseFloorDbfsPerLine,
                                         &f.noiseFloorDbfsPerHz,
                                         &fundamentalHz,
                                         &f.fundamentalDbfs,
                                         &f.leakageDbc};
    for (int row = 0; row < kFigureRows; ++row) {
        m_figuresTable->setItem(row, 0, figureItem(*column[row]));
        // Blanks the fit's column on each row first, which also removes the last refresh's items;
        // four rows get figures below and the others stay empty.
        m_figuresTable->setItem(row, 1, new QTableWidgetItem);
    }
    // The fit gives the tone and what it leaves, nothing of harmonics or spurs.
    const SineFit& fit = m_sineFit;
    const Figure fitHz =
        fit.failure.empty() ? Figure::of(fit.frequencyHz) : Figure::notMeasurable(fit.failure);
    m_figuresTable->setItem(kSinad, 1, figureItem(fit.sinadDb));
    m_figuresTable->setItem(kEnob, 1, figureItem(fit.enobBits));
    m_figuresTable->setItem(kFundamentalHz, 1, figureItem(fitHz));
    m_figuresTable->setItem(kFundamentalDbfs, 1, figureItem(fit.amplitudeDbfs));

    // The spectrum's figures are the window's: its column names it.
    m_figuresTable->horizontalHeaderItem(0)->setText(
        QStringLiteral("Spectrum (%1)").arg(m_windowText));
    // The spectrum's figures and the fit's side by side.
    m_figuresTable->setMinimumWidth(wholeWidth(*m_figuresTable));

    m_harmonicsTable->setRowCount(int(f.harmonics.size()));
    for (std::size_t h = 0; h < f.harmonics.size(); ++h) {
        const HarmonicRow& row = f.harmonics[h];
        m_harmonicsTable->setItem(int(h), 0, new QTableWidgetItem(QString::number(row.order)));
        m_harmonicsTable->setItem(int(h), 1, new QTableWidgetItem(numberText(row.frequencyHz)));
        m_harmonicsTable->setItem(int(h), 2, figureItem(row.levelDbc));
    }

    // Notes go one to a line, clipping first. With none, the joined text is empty and clears the
    // note of the last refresh.
    QStringList notes;
    if (!clipping.empty())
        notes << QStringLiteral("Clipped: %1").arg(QString::fromStdString(clipping));
    if (!windowText.isEmpty()) {
        const QString converter =
            QString::fromStdString(fourier::windowSpecText(defaultDynamicWindow()));
        // The texts go to a single arg() call, which fills the places in one pass, so a percent
        // sign inside the window's text is not taken for a place.
        notes << (f.leakageDbc.measured()
                      ? QStringLiteral("%1 is not the converter window (%2): it leaks %3 dBc "
                                       "of the fundamental past its lobe into the noise.")
                            .arg(windowText, converter, numberText(f.leakageDbc.value))
                      : QStringLiteral("%1 is not the converter window (%2).")
                            .arg(windowText, converter));
    }
    if (!f.failure.empty())
        notes
            << QStringLiteral("Figures not measurable: %1").arg(QString::fromStdString(f.failure));
    m_figuresNote->setText(notes.join(QLatin1Char('\n')));
}
