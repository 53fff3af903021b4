/*
 * Answers accessibility queries for one grid position by asking the grid each time, so nothing but
 * the position is stored. The label scheme decides the rest: inHeaderRow() and isRowLabel()
 * classify the cell, role() reports the result, and labelColumn() finds the cell that labels this
 * one. Header cells are fetched through the parent table's gridCell(), so clients get the same
 * interfaces as when they walk the children. The grid may be destroyed first, hence the checks of
 * m_grid.
 */
#include "frmfft/textgridcell.h"

#include "frmfft/textgrid.h"
#include "frmfft/textgridaccessible.h"

#include <QWidget>
#include <QWindow>

TextGridCell::TextGridCell(TextGrid* grid, int gridRow, int column)
    : m_grid(grid), m_row(gridRow), m_column(column)
{
}

bool TextGridCell::isValid() const
{
    // The column is not tested: if the row has become shorter, the cell stays valid and its text
    // is empty.
    return m_grid && m_row < m_grid->rows().size();
}

QWindow* TextGridCell::window() const
{
    return m_grid && m_grid->window() ? m_grid->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TextGridCell::parent() const
{
    // QAccessible keeps one interface per object, so this is the table that made the cell; its
    // indexOfChild() compares against that pointer.
    return m_grid ? QAccessible::queryAccessibleInterface(m_grid.data()) : nullptr;
}

QString TextGridCell::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !m_grid)
        return {};
    return m_grid->cellText(m_row, m_column);
}

QRect TextGridCell::rect() const
{
    if (!m_grid)
        return {};
    const QRect area = m_grid->cellArea(m_row, m_column);
    // cellArea() is relative to the grid, while accessibility clients expect screen coordinates.
    return QRect(m_grid->mapToGlobal(area.topLeft()), area.size());
}

bool TextGridCell::inHeaderRow() const
{
    return m_row == 0 && m_grid && m_grid->cellLabels() == TextGrid::CellLabels::HeaderRowAndColumn;
}

bool TextGridCell::isRowLabel() const
{
    // The header row is ruled out first, so the top left cell of a headed grid is a column header
    // and not a row label.
    if (!m_grid || inHeaderRow())
        return false;
    switch (m_grid->cellLabels()) {
    case TextGrid::CellLabels::HeaderRowAndColumn:
        return m_column == 0;
    case TextGrid::CellLabels::LabelValuePairs:
        return m_column % 2 == 0;
    default:
        return false;
    }
}

int TextGridCell::labelColumn() const
{
    if (!m_grid || inHeaderRow() || isRowLabel())
        return -1;
    switch (m_grid->cellLabels()) {
    case TextGrid::CellLabels::HeaderRowAndColumn:
        return 0;
    case TextGrid::CellLabels::LabelValuePairs:
        // Labels at even columns have already returned, so the column is odd here and the result
        // is never negative: column 3 is labelled by column 2.
        return m_column - 1;
    default:
        return -1;
    }
}

QAccessible::Role TextGridCell::role() const
{
    if (inHeaderRow())
        return QAccessible::ColumnHeader;
    return isRowLabel() ? QAccessible::RowHeader : QAccessible::Cell;
}

QAccessible::State TextGridCell::state() const
{
    QAccessible::State s;
    s.readOnly = true;
    s.invisible = !m_grid || !m_grid->isVisible();
    return s;
}

void* TextGridCell::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

int TextGridCell::rowIndex() const
{
    const bool headed = m_grid && m_grid->cellLabels() == TextGrid::CellLabels::HeaderRowAndColumn;
    // Undoes the offset that cellAt() adds: below a header, grid row 3 is table row 2.
    return headed ? m_row - 1 : m_row;
}

QList<QAccessibleInterface*> TextGridCell::columnHeaderCells() const
{
    // A table that is not null also means that m_grid is alive, since parent() returns null
    // without it; the next test relies on this.
    auto* table = dynamic_cast<TextGridAccessible*>(parent());
    if (!table || inHeaderRow() || m_grid->cellLabels() != TextGrid::CellLabels::HeaderRowAndColumn)
        return {};
    QAccessibleInterface* header = table->gridCell(0, m_column);
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

QList<QAccessibleInterface*> TextGridCell::rowHeaderCells() const
{
    auto* table = dynamic_cast<TextGridAccessible*>(parent());
    const int label = labelColumn();
    if (!table || label < 0)
        return {};
    QAccessibleInterface* header = table->gridCell(m_row, label);
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}
