/*
 * Presents a study's result as a read-only table. setResult() takes the result over and flattens
 * its windows and their components into row references. For each cell asked for, cell() reads the
 * three naming columns straight from the row, and the others through a column table that says
 * which error summary to read and which figure to take from it. data() then hands out that cell's
 * text or its number by role. The row references point into the stored result, so both have to be
 * replaced together, within one model reset.
 */
#include "accuracy/accuracymodel.h"

#include "estimation/panelformat.h"

#include <cmath>
#include <functional>

namespace {

struct Column
{
    const char* header;
    // The figure from the error summary; efficiencies are the rest.
    std::function<double(const ErrorSummary&)> figure;
    bool amplitude;
};

double bias(const ErrorSummary& e)
{
    return e.bias;
}
double rmse(const ErrorSummary& e)
{
    return e.rmse;
}
double rmseError(const ErrorSummary& e)
{
    return e.rmseError;
}
double boundDeviation(const ErrorSummary& e)
{
    // The bound is a variance, so its root stands on the RMSE's scale: a bound of 0.0004 reads
    // 0.02.
    return std::sqrt(e.bound);
}

// The columns after window and component; a null figure is the efficiency.
const std::vector<Column>& columns()
{
    // The order here is the order on screen: entry i is column 3 + i, so "A bias (%)" at index 4
    // is column 7. Column count, headers and cells all read this table.
    static const std::vector<Column> table{
        {"f bias (lines)", bias, false},
        {"f RMSE (lines)", rmse, false},
        {"f RMSE \u00b1 SE", rmseError, false},
        {"f \u221aCRB (lines)", boundDeviation, false},
        {"A bias (%)", bias, true},
        {"A RMSE (%)", rmse, true},
        {"A RMSE \u00b1 SE", rmseError, true},
        {"A \u221aCRB (%)", boundDeviation, true},
        {"f efficiency", nullptr, false},
        {"A efficiency", nullptr, true},
    };
    return table;
}

constexpr int kLeadColumns = 3;

QString numberText(double value)
{
    // Four significant digits, with an exponent for very small values: 0.0123456 reads 0.01235 and
    // 0.00001234 reads 1.234e-05.
    return QString::number(value, 'g', 4);
}

} // namespace

QString AccuracyModel::componentName(const ComponentAccuracy& component)
{
    if (!component.name.empty())
        return QString::fromStdString(component.name);
    return panelformat::componentName(component.truth);
}

AccuracyModel::AccuracyModel(QObject* parent) : QAbstractTableModel(parent) {}

void AccuracyModel::setResult(StudyResult result)
{
    // The reset spans both steps, because between them m_rows still points into the result just
    // replaced.
    beginResetModel();
    m_result = std::move(result);
    indexRows();
    endResetModel();
}

void AccuracyModel::indexRows()
{
    m_rows.clear();
    for (const WindowAccuracy& window : m_result.windows) {
        for (const ComponentAccuracy& component : window.components)
            m_rows.push_back({&window, &component});
    }
}

int AccuracyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AccuracyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kLeadColumns + int(columns().size());
}

AccuracyModel::Cell AccuracyModel::cell(int row, int column) const
{
    // Not range-checked here: data() has already turned away rows past the end.
    const RowRef& ref = m_rows[std::size_t(row)];
    if (column == 0)
        return {QString::fromStdString(ref.window->name), {}};
    if (column == 1)
        return {QString::fromLatin1(estimatorkind::name(ref.window->estimator).data()), {}};
    if (column == 2)
        return {componentName(*ref.component), {}};
    const Column& c = columns()[std::size_t(column - kLeadColumns)];
    const ErrorSummary& e = c.amplitude ? ref.component->amplitude : ref.component->line;
    if (c.figure)
        return {numberText(c.figure(e)), c.figure(e)};
    if (e.efficiency)
        return {numberText(*e.efficiency), *e.efficiency};
    // The bound is tested first, so a component with neither noise nor error reads as having no
    // noise.
    return {e.bound == 0 ? kNoNoise : kNoError, {}};
}

QVariant AccuracyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Cell c = cell(index.row(), index.column());
    if (role == Qt::DisplayRole)
        return c.text;
    if (role == Qt::UserRole && c.value)
        return *c.value;
    if (role == Qt::TextAlignmentRole && index.column() >= kLeadColumns)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant AccuracyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("Window");
    if (section == 1)
        return QStringLiteral("Estimator");
    if (section == 2)
        return QStringLiteral("Component");
    return QString::fromUtf8(columns()[std::size_t(section - kLeadColumns)].header);
}
