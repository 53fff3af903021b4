/*
 * Lays out one row per window: its name, its figures of merit, then two columns for each signal
 * component or, with tone columns set, for each tone. Texts, sort values and the search for the
 * best all go through cell or signalCell, so they agree on what counts as measurable. The setters
 * store their data, run findBest, and only then tell the views, because data reads m_best. They
 * reset the model only when the number of rows or columns changes; otherwise views keep their
 * selection and repaint a part.
 */
#include "comparison/comparisonmodel.h"

#include "estimation/panelformat.h"
#include "studies/records.h"

#include <QFont>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Two columns per component: the line error, then the amplitude error.
constexpr int kSignalColumns = 6;
// Two per tone found in a recording: each window's frequency and amplitude.
const QString kFoundTitles[2] = {QStringLiteral("frequency (Hz)"), QStringLiteral("amplitude")};

QString number(double value, int decimals)
{
    return std::isfinite(value) ? QString::number(value, 'f', decimals)
                                : ComparisonModel::kNotMeasurable;
}

QString signedNumber(double value, int decimals)
{
    return std::isfinite(value) ? panelformat::signedFixed(value, decimals)
                                : ComparisonModel::kNotMeasurable;
}

// Both callers handle Estimated first, so the default branch serves the remaining states only.
QString stateText(ComponentRow::State state)
{
    switch (state) {
    case ComponentRow::State::Absent:
        return QStringLiteral("absent");
    case ComponentRow::State::Overlapping:
        return QStringLiteral("overlap");
    default:
        return QStringLiteral("no peak");
    }
}

} // namespace

ComparisonModel::ComparisonModel(QObject* parent)
    : QAbstractTableModel(parent), m_components(testsignal::components(0))
{
}

// The components appear only in the column titles, so a real change announces headers and no
// cells. An equal set returns early and causes no repaint.
void ComparisonModel::setComponents(const std::array<testsignal::Component, 3>& components)
{
    const auto same = [](const testsignal::Component& a, const testsignal::Component& b) {
        return a.waveform == b.waveform && a.step == b.step && a.amplitude == b.amplitude;
    };
    if (std::equal(components.begin(), components.end(), m_components.begin(), same))
        return;
    m_components = components;
    emit headerDataChanged(Qt::Horizontal, firstSignalColumn(), columnCount() - 1);
}

// Switches the signal columns between the fixed components and a list of tones; an empty optional
// goes back to the components.
void ComparisonModel::setToneColumns(std::optional<ToneColumns> columns)
{
    // Both counts are needed before m_toneColumns changes, because beginResetModel has to come
    // first. Two tones give 4 columns instead of 6 and need a reset; three tones give 6 and only
    // change titles.
    const int before = signalColumnCount();
    const int after = columns ? 2 * int(columns->names.size()) : kSignalColumns;
    if (before != after)
        beginResetModel();
    m_toneColumns = std::move(columns);
    findBest();
    if (before != after)
        endResetModel();
    else
        emit headerDataChanged(Qt::Horizontal, firstSignalColumn(), columnCount() - 1);
}

int ComparisonModel::signalColumnCount() const
{
    return m_toneColumns ? 2 * int(m_toneColumns->names.size()) : kSignalColumns;
}

void ComparisonModel::setRows(std::vector<Row> rows)
{
    const bool sameCount = rows.size() == m_rows.size();
    if (!sameCount)
        beginResetModel();
    m_rows = std::move(rows);
    // The best rows are indices into the new rows, so they are found again before any view is told
    // to read.
    findBest();
    if (!sameCount)
        endResetModel();
    else if (!m_rows.empty())
        announceSignalCells();
}

// A window's figures stay with the window; a cycle moves only its name's
// mark and the signal's columns, and views repaint no more than those.
void ComparisonModel::announceSignalCells()
{
    // Needs at least one row, or the last index would be invalid; setRows checks that.
    const int last = rowCount() - 1;
    emit dataChanged(index(0, 0), index(last, 0));
    emit dataChanged(index(0, firstSignalColumn()), index(last, columnCount() - 1));
}

int ComparisonModel::figureColumnCount() const
{
    return int(records::kFigureFields.size());
}

// The table is flat: a valid parent is a cell, and cells have no children.
int ComparisonModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ComparisonModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : firstSignalColumn() + signalColumnCount();
}

QString ComparisonModel::plainText(int row, int column) const
{
    return cell(row, column).text;
}

QVariant ComparisonModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return isBest(r, c) ? kBestMark + plainText(r, c) : plainText(r, c);
    case PlainTextRole:
        return plainText(r, c);
    // The sort value: the name in column 0, elsewhere the unrounded number. A missing or
    // non-finite value becomes infinity, so it sorts behind the measured ones in ascending order.
    case Qt::UserRole: {
        if (c == 0)
            return m_rows[std::size_t(r)].name;
        const std::optional<double> value = cell(r, c).value;
        return value && std::isfinite(*value) ? *value : std::numeric_limits<double>::infinity();
    }
    case Qt::FontRole: {
        if (!isBest(r, c))
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::TextAlignmentRole:
        return c == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("Window");
    if (section < firstSignalColumn())
        return QString::fromLatin1(records::kFigureFields[std::size_t(section - 1)].title);
    // s / 2 picks the component or tone and s % 2 the quantity, as in signalCell and toneCell. For
    // s = 3 that is the second component's error in percent.
    const int s = section - firstSignalColumn();
    if (m_toneColumns && !m_toneColumns->truthKnown)
        return QStringLiteral("%1: %2").arg(m_toneColumns->names[std::size_t(s / 2)],
                                            kFoundTitles[s % 2]);
    return QStringLiteral("%1: error %2")
        .arg(m_toneColumns ? m_toneColumns->names[std::size_t(s / 2)]
                           : panelformat::componentName(m_components[std::size_t(s / 2)]),
             s % 2 == 0 ? QStringLiteral("(lines)") : QStringLiteral("(%)"));
}

ComparisonModel::Cell ComparisonModel::cell(int row, int column) const
{
    const Row& r = m_rows[std::size_t(row)];
    if (column == 0)
        return {r.name, std::nullopt};
    if (column >= firstSignalColumn())
        return signalCell(r, column);
    if (!r.figures)
        return {kNotMeasurable, std::nullopt};
    const records::FigureField& figure = records::kFigureFields[std::size_t(column - 1)];
    // Each figure field names its member of the figures by a member pointer. The scale applies to
    // the text alone; the cell's value stays unscaled.
    const double value = *r.figures.*figure.member;
    if (!std::isfinite(value))
        return {kNotMeasurable, std::nullopt};
    return {number(value * figure.shownScale, figure.decimals) + QLatin1String(figure.unit), value};
}

ComparisonModel::Cell ComparisonModel::signalCell(const Row& row, int column) const
{
    if (m_toneColumns)
        return toneCell(row, column);
    const int s = column - firstSignalColumn();
    const ComponentError& error = row.errors[std::size_t(s / 2)];
    // A component without an estimate shows its state and has no value, so it sorts last and
    // cannot be the best.
    if (error.state != ComponentRow::State::Estimated)
        return {stateText(error.state), std::nullopt};
    if (s % 2 == 0)
        return {signedNumber(error.lineError, 4), error.lineError};
    return {signedNumber(error.amplitudeError, 3), error.amplitudeError};
}

ComparisonModel::Cell ComparisonModel::toneCell(const Row& row, int column) const
{
    const int s = column - firstSignalColumn();
    const std::size_t t = std::size_t(s / 2);
    // A row may hold fewer tones than there are columns; the rest read as a default ToneReading.
    const ToneReading reading = t < row.tones.size() ? row.tones[t] : ToneReading{};
    const ComponentError& error = reading.error;
    if (error.state != ComponentRow::State::Estimated)
        return {stateText(error.state), std::nullopt};
    if (m_toneColumns->truthKnown) {
        if (s % 2 == 0)
            return {signedNumber(error.lineError, 4), error.lineError};
        return {signedNumber(error.amplitudeError, 3), error.amplitudeError};
    }
    if (s % 2 == 0) {
        const double hertz = reading.estimatedLine * m_toneColumns->hertzPerLine;
        return {number(hertz, 3), hertz};
    }
    const double amplitude = reading.estimatedAmplitude;
    // Six significant digits rather than fixed decimals, so 0.000123456 does not shrink to 0.000.
    return {std::isfinite(amplitude) ? QString::number(amplitude, 'g', 6) : kNotMeasurable,
            amplitude};
}

bool ComparisonModel::isBest(int row, int column) const
{
    // Negative for the name and figure columns, which are never marked.
    const int s = column - firstSignalColumn();
    return s >= 0 && m_best[std::size_t(s)] == row;
}

// Finds, for each signal column, the row with the smallest error in magnitude: -0.02 beats 0.05.
// On a tie the upper row stays, and a column without a finite value keeps -1, which matches no
// row.
void ComparisonModel::findBest()
{
    m_best.assign(std::size_t(signalColumnCount()), -1);
    // Readings without a truth are not errors: nothing is best.
    if (m_toneColumns && !m_toneColumns->truthKnown)
        return;
    for (int s = 0; s < signalColumnCount(); ++s) {
        double smallest = std::numeric_limits<double>::infinity();
        for (int r = 0; r < int(m_rows.size()); ++r) {
            const std::optional<double> value =
                signalCell(m_rows[std::size_t(r)], firstSignalColumn() + s).value;
            if (value && std::abs(*value) < smallest) {
                smallest = std::abs(*value);
                m_best[std::size_t(s)] = r;
            }
        }
    }
}
