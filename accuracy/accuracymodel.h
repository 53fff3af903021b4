// The accuracy page's results table: one row per window, estimator and
// component of a study's result, in the result's order (window, estimator and
// component name the row), one column per figure: the
// frequency's bias, RMSE, its standard error and the Cramér–Rao bound as a
// standard deviation (lines), the same for the amplitude (percent), and the
// two efficiencies.
//
// Qt::UserRole holds each numeric cell's number exactly as the result has it
// (the bound as std::sqrt of the variance bound), nothing for a cell without
// one. An efficiency that is not defined reads why: "no noise: bound 0" when
// the bound is 0, "no error" when every draw hit exactly.
#pragma once

#include "studies/studyresult.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

class AccuracyModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static inline const QString kNoNoise = QStringLiteral("no noise: bound 0");
    static inline const QString kNoError = QStringLiteral("no error");

    explicit AccuracyModel(QObject* parent);

    // How the table, the chart's component list and the records name a
    // component: a listed tone by its name ("tone 2 at line 180.7"), the test
    // signal's by its truth.
    static QString componentName(const ComponentAccuracy& component);

    // Replaces the rows with the result's; an empty result empties the table.
    void setResult(StudyResult result);
    const StudyResult& result() const { return m_result; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Cell
    {
        QString text;
        std::optional<double> value;
    };
    struct RowRef
    {
        const WindowAccuracy* window;
        const ComponentAccuracy* component;
    };
    Cell cell(int row, int column) const;
    void indexRows();

    StudyResult m_result;
    std::vector<RowRef> m_rows;
};
