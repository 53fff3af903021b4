#include "frmfft/measurementpanel.h"

#include "fourier/windownames.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kColumnGap = 10;
constexpr int kRowSpacing = 2;

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// With an explicit sign, so errors read as deviations.
QString signedFixed(double value, int decimals)
{
    return (value >= 0 ? QStringLiteral("+") : QString()) + fixed(value, decimals);
}

QString withUnit(const QString& number, const char* unit)
{
    return number + QLatin1Char(' ') + QLatin1String(unit);
}

QString lines(double value)
{
    return std::isnan(value) ? QStringLiteral("beyond N/2") : withUnit(fixed(value, 3), "lines");
}

QString sideLobe(double decibels)
{
    return std::isinf(decibels) ? QStringLiteral("none") : withUnit(fixed(decibels, 1), "dB");
}

QString windowTitle(std::string_view name)
{
    const QString text = QString::fromLatin1(name.data(), qsizetype(name.size()));
    if (name == fourier::kNoWindowName)
        return text + QStringLiteral(" (no weighting)");
    return text;
}

QList<QStringList> figureRows(const Measurement& measurement)
{
    QList<QStringList> rows{{QStringLiteral("Window"), windowTitle(measurement.windowName())}};
    const auto& f = measurement.figures();
    if (!f) {
        rows.append({QStringLiteral("Figures"),
                     QStringLiteral("none: the weights are not finite or sum to zero")});
        return rows;
    }
    rows.append({QStringLiteral("Coherent gain"), fixed(f->coherentGain, 3),
                 QStringLiteral("Noise bandwidth"), lines(f->noiseBandwidth),
                 QStringLiteral("Scalloping loss"), withUnit(fixed(f->scallopingLoss, 2), "dB")});
    rows.append({QStringLiteral("Highest side lobe"), sideLobe(f->highestSideLobe),
                 QStringLiteral("3 dB width"), lines(f->bandwidth3dB), QStringLiteral("6 dB width"),
                 lines(f->bandwidth6dB)});
    return rows;
}

QString componentName(const testsignal::Component& c)
{
    const char* wave = c.waveform == testsignal::Waveform::Cosine ? "cos" : "sin";
    return QStringLiteral("%1 %2i").arg(QLatin1String(wave), QString::number(c.step, 'g', 6));
}

QString overlapText(const ComponentRow& row, const std::array<ComponentRow, 3>& all)
{
    if (row.overlapsWith < 0)
        return QStringLiteral("overlaps its mirror: no estimate");
    return QStringLiteral("overlaps %1: no estimate")
        .arg(componentName(all[std::size_t(row.overlapsWith)].truth));
}

QStringList componentRow(const ComponentRow& row, const std::array<ComponentRow, 3>& all, int N)
{
    const double hertzPerLine = 1.0 / (N * testsignal::kSamplingInterval);
    QStringList cells{componentName(row.truth)};
    if (row.state == ComponentRow::State::Absent) {
        cells << QStringLiteral("absent (m = 0)");
        return cells;
    }
    cells << fixed(row.trueLine * hertzPerLine, 3) << fixed(row.trueLine, 2)
          << fixed(row.truth.amplitude, 3);
    switch (row.state) {
    case ComponentRow::State::Overlapping:
        cells << overlapText(row, all);
        break;
    case ComponentRow::State::Unmeasured:
        cells << QStringLiteral("no peak to measure");
        break;
    default:
        cells << fixed(row.estimatedLine * hertzPerLine, 3) << fixed(row.estimatedLine, 3)
              << fixed(row.estimatedAmplitude, 3)
              << signedFixed(row.estimatedLine - row.trueLine, 3)
              << signedFixed((row.estimatedAmplitude / row.truth.amplitude - 1) * 100, 2);
        break;
    }
    return cells;
}

const QStringList kTableHeader{"Component", "True Hz", "Line",       "Ampl.", "Est. Hz",
                               "Line",      "Ampl.",   "Err. lines", "Err. %"};

// The widest text each column is meant to show.
const QList<QStringList> kFiguresTemplate{
    {"Highest side lobe", "-100.0 dB", "Noise bandwidth", "10.000 lines", "Scalloping loss", ""},
    {"", "", "", "beyond N/2", "", ""}};
const QList<QStringList> kTableTemplate{kTableHeader,
                                        {"sin 0.075i", "999.999", "1000.00", "100.000", "999.999",
                                         "1000.000", "100.000", "+10.000", "+100.00", ""}};

QList<QStringList> tableRows(const Measurement& measurement, int N)
{
    QList<QStringList> rows{kTableHeader};
    for (const ComponentRow& row : measurement.rows())
        rows.append(componentRow(row, measurement.rows(), N));
    return rows;
}

} // namespace

const QRect MeasurementPanel::kFiguresArea{320, 252, 615, 82};
const QRect MeasurementPanel::kTableArea{320, 368, 615, 86};

TextGrid::TextGrid(const QList<QStringList>& columnTemplate, QWidget* parent)
    : QWidget(parent), m_template(columnTemplate)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    layOutColumns();
}

void TextGrid::setRows(const QList<QStringList>& rows)
{
    if (rows == m_rows)
        return;
    // Most cells keep their text from one cycle to the next: only the moved
    // numbers are repainted.
    QRegion changed;
    for (qsizetype r = rows.size(); r < m_rows.size(); ++r)
        changed += QRect(0, int(r) * rowHeight(), width(), rowHeight());
    m_texts.resize(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const qsizetype shown = m_texts[r].size();
        if (rows[r].size() != shown)
            changed += QRect(0, int(r) * rowHeight(), width(), rowHeight());
        m_texts[r].resize(rows[r].size());
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            if (c >= shown || m_texts[r][c].text() != rows[r][c]) {
                m_texts[r][c].setText(rows[r][c]);
                changed += cellRect(r, c, rows[r].size());
            }
    }
    m_rows = rows;
    update(changed);
}

QRect TextGrid::cellRect(qsizetype r, qsizetype c, qsizetype cells) const
{
    const int left = c < m_columnX.size() ? m_columnX[c] : width();
    const int right = c + 1 < cells && c + 1 < m_columnX.size() ? m_columnX[c + 1] : width();
    return QRect(left, int(r) * rowHeight(), right - left, rowHeight());
}

int TextGrid::rowHeight() const
{
    return fontMetrics().height() + kRowSpacing;
}

void TextGrid::layOutColumns()
{
    QList<int> widths;
    for (const QStringList& row : m_template)
        for (qsizetype c = 0; c + 1 < row.size(); ++c) {
            if (widths.size() <= c)
                widths.append(0);
            widths[c] = std::max(widths[c], fontMetrics().horizontalAdvance(row[c]));
        }
    m_columnX = {0};
    for (int width : widths)
        m_columnX.append(m_columnX.last() + width + kColumnGap);
}

void TextGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        layOutColumns();
    QWidget::changeEvent(event);
}

QSize TextGrid::contentSize() const
{
    int width = 0;
    for (const QStringList& row : m_rows)
        if (!row.isEmpty() && row.size() <= m_columnX.size())
            width = std::max(width, m_columnX[row.size() - 1] +
                                        fontMetrics().horizontalAdvance(row.last()));
    return {width, int(m_rows.size()) * rowHeight()};
}

bool TextGrid::cellsFitTheirColumns() const
{
    for (const QStringList& row : m_rows) {
        if (row.size() > m_columnX.size())
            return false;
        for (qsizetype c = 0; c + 1 < row.size(); ++c)
            if (m_columnX[c] + fontMetrics().horizontalAdvance(row[c]) >= m_columnX[c + 1])
                return false;
    }
    return true;
}

void TextGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (qsizetype r = 0; r < m_texts.size(); ++r) {
        const qsizetype cells = std::min(m_texts[r].size(), m_columnX.size());
        for (qsizetype c = 0; c < cells; ++c)
            if (event->region().intersects(cellRect(r, c, m_texts[r].size())))
                painter.drawStaticText(m_columnX[c], int(r) * rowHeight(), m_texts[r][c]);
    }
}

MeasurementPanel::MeasurementPanel(QWidget* window)
    : QObject(window), m_figures(new TextGrid(kFiguresTemplate, window)),
      m_table(new TextGrid(kTableTemplate, window))
{
    m_figures->setObjectName(QStringLiteral("MeasurementFigures"));
    m_table->setObjectName(QStringLiteral("MeasurementTable"));
    m_figures->setGeometry(kFiguresArea);
    m_table->setGeometry(kTableArea);
}

void MeasurementPanel::refresh(const TFastFourier& fft, const BenchSettings& settings)
{
    m_measurement.update(fft, settings.harmonic, settings.windowItem);
    m_figures->setRows(figureRows(m_measurement));
    m_table->setRows(tableRows(m_measurement, fft.SpectrumSize()));
}
