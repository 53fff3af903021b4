/*
 * Turns a Measurement into rows of text cells: a block of window figures, and a table of the test
 * signal's components as the first estimator read them. Numbers go through small helpers that fix
 * the decimals, add the unit or sign, and put words in place of a NaN width or an infinite side
 * lobe level. Rows differ in length, since a component without an estimate ends early with a
 * phrase. Two further functions return constant rows of sample text.
 */
#include "estimation/panelformat.h"

#include "benchcore/testsignal.h"
#include "estimation/estimateerror.h"
#include "fourier/windownames.h"

#include <cmath>

namespace panelformat {

namespace {

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString withUnit(const QString& number, const char* unit)
{
    return number + QLatin1Char(' ') + QLatin1String(unit);
}

QString lines(double value)
{
    // NaN has to be caught before formatting, or the cell would show it as a number with a unit.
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

QString overlapText(const ComponentRow& row, const std::array<ComponentRow, 3>& all)
{
    // The -1 of a mirror overlap must be handled before the cast below, which would turn it into a
    // huge index.
    if (row.overlapsWith < 0)
        return QStringLiteral("overlaps its mirror: no estimate");
    // overlapsWith is an index into the array the row was placed in, so all must be that same
    // array in the same order.
    return QStringLiteral("overlaps %1: no estimate")
        .arg(componentName(all[std::size_t(row.overlapsWith)].truth));
}

// The ratio estimator's words as the panel has always shown them; the
// others say why in their own.
QString unmeasuredText(const ComponentRow& row)
{
    if (row.estimator == EstimatorKind::ratio)
        return QStringLiteral("no peak to measure");
    return QString::fromLatin1(estimatorkind::reason(row.reason));
}

QStringList componentRow(const ComponentRow& row, const std::array<ComponentRow, 3>& all, int N)
{
    // N lines span the sampling rate, so one line is 1 / (N T) hertz: 1000 lines at an interval of
    // 0.001 s are 1 Hz apart. N must be the size the rows were measured at, or the hertz cells are
    // wrong while the line cells stay right.
    const double hertzPerLine = 1.0 / (N * testsignal::kSamplingInterval);
    QStringList cells{componentName(row.truth)};
    if (row.state == ComponentRow::State::Absent) {
        cells << QStringLiteral("absent (m = 0)");
        return cells;
    }
    cells << fixed(row.trueLine * hertzPerLine, 3) << fixed(row.trueLine, 2)
          << fixed(row.truth.amplitude, 3);
    // Four cells are filled by now. A phrase makes a fifth and ends the row; an estimate adds five
    // more, for the nine of the header.
    switch (row.state) {
    case ComponentRow::State::Overlapping:
        cells << overlapText(row, all);
        break;
    case ComponentRow::State::Unmeasured:
        cells << unmeasuredText(row);
        break;
    // Absent has returned above, so this case is Estimated.
    default: {
        const EstimateError error = estimateError(row);
        cells << fixed(row.estimatedLine * hertzPerLine, 3) << fixed(row.estimatedLine, 3)
              << fixed(row.estimatedAmplitude, 3) << signedFixed(error.lines, 3)
              << signedFixed(error.percent, 2);
        break;
    }
    }
    return cells;
}

const QStringList& tableHeader()
{
    // The order must match the cells componentRow() appends, as nothing else ties a heading to its
    // number.
    static const QStringList header{"Component", "True Hz", "Line",       "Ampl.", "Est. Hz",
                                    "Line",      "Ampl.",   "Err. lines", "Err. %"};
    return header;
}

} // namespace

QString estimatorTitle(const Measurement& measurement, std::size_t e)
{
    // at() throws for an index out of range; correctedForWindow() would answer true for it.
    const std::string_view name = estimatorkind::name(measurement.estimators().at(e));
    const QString text = QString::fromLatin1(name.data(), qsizetype(name.size()));
    if (!measurement.correctedForWindow(e))
        return text + QStringLiteral(" (uncorrected)");
    return text;
}

QString componentName(const testsignal::Component& c)
{
    const char* wave = c.waveform == testsignal::Waveform::Cosine ? "cos" : "sin";
    // The i after %2 is a literal letter, and 'g' drops trailing zeros, so a cosine of step 0.075
    // reads "cos 0.075i".
    return QStringLiteral("%1 %2i").arg(QLatin1String(wave), QString::number(c.step, 'g', 6));
}

QString signedFixed(double value, int decimals)
{
    // The sign goes with the printed digits, not the value: an error that
    // rounds to nothing reads "+0.000" like every other zero.
    const QString digits = fixed(std::abs(value), decimals);
    // At three decimals -0.0004 has the digits "0.000" and gets a plus, while -0.0006 becomes
    // "-0.001".
    const bool printsZero = digits == fixed(0.0, decimals);
    return (value < 0 && !printsZero ? QStringLiteral("-") : QStringLiteral("+")) + digits;
}

QList<QStringList> figureRows(const Measurement& measurement)
{
    QList<QStringList> rows{{QStringLiteral("Window"), windowTitle(measurement.windowName())}};
    // front() relies on the estimator list never being empty, which setEstimators() enforces. For
    // the ratio estimator the row keeps its two cells.
    if (measurement.estimators().front() != EstimatorKind::ratio)
        rows[0] << QStringLiteral("Estimator") << estimatorTitle(measurement, 0);
    const auto& f = measurement.figures();
    // Without figures the block ends after this second row, so callers cannot count on three rows.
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

QList<QStringList> tableRows(const Measurement& measurement, int N)
{
    QList<QStringList> rows{tableHeader()};
    for (const ComponentRow& row : measurement.rows())
        rows.append(componentRow(row, measurement.rows(), N));
    return rows;
}

const QList<QStringList>& figuresTemplate()
{
    // The fourth column has a sample in both rows, because a width there can be a number with its
    // unit or the words lines() gives for NaN.
    static const QList<QStringList> rows{{"Highest side lobe", "-100.0 dB", "Noise bandwidth",
                                          "10.000 lines", "Scalloping loss", ""},
                                         {"", "", "", "beyond N/2", "", ""}};
    return rows;
}

const QList<QStringList>& tableTemplate()
{
    // The samples carry the same decimals as componentRow() prints, such as two for the true line
    // and three for the estimated one, so a change of precision there belongs here too.
    static const QList<QStringList> rows{tableHeader(),
                                         {"sin 0.075i", "999.999", "1000.00", "100.000", "999.999",
                                          "1000.000", "100.000", "+10.000", "+100.00", ""}};
    return rows;
}

} // namespace panelformat
