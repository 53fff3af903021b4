// TextGridAccessible: a TextGrid read as a table. Its children are the
// grid's cells row by row, header row included; the table's rows leave out a
// header row (see TextGrid::CellLabels), whose cells are the column headers.
// The cell interfaces are made on first request and live as long as this
// interface; each reads its text from the grid when asked, so a cycle's new
// rows need no new interfaces.
#pragma once

#include <QAccessibleTableInterface>
#include <QAccessibleWidget>
#include <QHash>

class TextGrid;

class TextGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TextGridAccessible(TextGrid* grid);
    ~TextGridAccessible() override;

    void* interface_cast(QAccessible::InterfaceType t) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // The grid's cell (gridRow, column), counted over all the grid's rows.
    QAccessibleInterface* gridCell(int gridRow, int column) const;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int rowCount() const override;
    int columnCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedCellCount() const override { return 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    const TextGrid* grid() const;
    // Grid rows above the table's first row: 1 with a header row, else 0.
    int headerRows() const;

    mutable QHash<quint64, QAccessible::Id> m_cells;
};

// Registered once by the first grid made; answers for TextGrid only.
QAccessibleInterface* textGridAccessibleFactory(const QString& className, QObject* object);
