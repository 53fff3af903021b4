// TextGridCell: one cell of a TextGrid for assistive technology, addressed
// by its place in the grid (header row included). Valid while the grid lives
// and shows a row there; its text is the grid's at the moment it is asked.
#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class TextGrid;

class TextGridCell : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    TextGridCell(TextGrid* grid, int gridRow, int column);

    int gridRow() const { return m_row; }
    int column() const { return m_column; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    bool isSelected() const override { return false; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return m_column; }
    int rowIndex() const override;
    QAccessibleInterface* table() const override { return parent(); }

private:
    bool inHeaderRow() const;
    bool isRowLabel() const;
    // The cell labelling this one in its row (its left neighbour or the
    // row's first cell, as the grid's labels say); -1 for none.
    int labelColumn() const;

    QPointer<TextGrid> m_grid;
    int m_row;
    int m_column;
};
