// FrozenColumnTable: a table view whose first column stays in place when the
// table scrolls sideways, so every row keeps its name in sight however far
// right the user reads.
//
// The first column is drawn by a second view laid over the table's left
// edge, sharing the table's model and selection model: both show the same
// rows in the same order and select together. The overlay follows the
// table's vertical scrolling, row heights and first column's width; a click
// on its header sorts the table by the first column as the table's own
// header would. The overlay takes no focus; keys go to the table, which
// scrolls so that the current cell is never hidden under the overlay.
#pragma once

#include <QTableView>

class FrozenColumnTable : public QTableView
{
    Q_OBJECT
public:
    explicit FrozenColumnTable(QWidget* parent);

    void setModel(QAbstractItemModel* model) override;
    // The overlay showing the first column.
    QTableView* frozenView() const { return m_frozen; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void showFirstColumnOnly();
    void placeFrozen();
    void sortByFirstColumn(int section);

    QTableView* m_frozen;
};
