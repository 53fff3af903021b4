/*
 * Presents a grid to assistive technology as a table, with two ways of counting rows. Children and
 * gridCell() count every grid row, while cellAt(), rowCount() and rowDescription() count from
 * below a header row and add or subtract headerRows() to convert. Both paths end in gridCell(),
 * which creates a cell interface once and keeps its id in m_cells.
 */
#include "frmfft/textgridaccessible.h"

#include "frmfft/textgrid.h"
#include "frmfft/textgridcell.h"

TextGridAccessible::TextGridAccessible(TextGrid* grid) : QAccessibleWidget(grid, QAccessible::Table)
{
}

TextGridAccessible::~TextGridAccessible()
{
    // Registration handed the cells to QAccessible, so they are freed through their ids, not with
    // delete.
    for (QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
}

const TextGrid* TextGridAccessible::grid() const
{
    return static_cast<const TextGrid*>(widget());
}

int TextGridAccessible::headerRows() const
{
    return grid()->cellLabels() == TextGrid::CellLabels::HeaderRowAndColumn &&
                   !grid()->rows().isEmpty()
               ? 1
               : 0;
}

void* TextGridAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The cast to the table base matters: the caller turns the void pointer straight back into
    // that type, with no adjustment for multiple inheritance.
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

int TextGridAccessible::childCount() const
{
    return int(grid()->rows().size()) * columnCount();
}

QAccessibleInterface* TextGridAccessible::child(int index) const
{
    const int columns = columnCount();
    // Also guards the division below, since a grid without columns has no children. With 3
    // columns, index 7 is row 2, column 1.
    if (index < 0 || index >= childCount())
        return nullptr;
    return gridCell(index / columns, index % columns);
}

int TextGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // The parent test comes first because the cast below is valid only for this table's own cells.
    if (!child || child->parent() != this)
        return -1;
    const auto* cell = static_cast<const TextGridCell*>(child);
    return cell->gridRow() * columnCount() + cell->column();
}

QAccessibleInterface* TextGridAccessible::gridCell(int gridRow, int column) const
{
    if (gridRow < 0 || gridRow >= grid()->rows().size() || column < 0 || column >= columnCount())
        return nullptr;
    // The row fills the upper 32 bits and the column the lower, so no two cells share a key.
    const quint64 key = (quint64(quint32(gridRow)) << 32) | quint32(column);
    auto found = m_cells.constFind(key);
    if (found != m_cells.cend())
        return QAccessible::accessibleInterface(*found);
    auto* cell = new TextGridCell(const_cast<TextGrid*>(grid()), gridRow, column);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface* TextGridAccessible::cellAt(int row, int column) const
{
    return gridCell(row + headerRows(), column);
}

int TextGridAccessible::rowCount() const
{
    // Cannot fall below zero, as headerRows() is 0 for an empty grid.
    return int(grid()->rows().size()) - headerRows();
}

int TextGridAccessible::columnCount() const
{
    return int(grid()->columnCount());
}

QString TextGridAccessible::columnDescription(int column) const
{
    return headerRows() ? grid()->cellText(0, column) : QString();
}

QString TextGridAccessible::rowDescription(int row) const
{
    return grid()->cellText(row + headerRows(), 0);
}

QAccessibleInterface* textGridAccessibleFactory(const QString& className, QObject* object)
{
    auto* grid = qobject_cast<TextGrid*>(object);
    if (className != QLatin1String("TextGrid") || !grid)
        return nullptr;
    return new TextGridAccessible(grid);
}
