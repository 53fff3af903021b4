/*
 * Lays a second view over the table's first column and keeps the two in step through signals and
 * shared state. The table leads: widths, row heights and the sort indicator flow from it to the
 * overlay, while vertical scrolling flows both ways. Setting a model gives both views the same
 * model and selection, then hides the overlay's other columns. Resizes, geometry updates and a new
 * first-column width all end in recomputing the overlay's rectangle.
 */
#include "widgetkit/frozencolumntable.h"

#include <QHeaderView>
#include <QScrollBar>

FrozenColumnTable::FrozenColumnTable(QWidget* parent)
    : QTableView(parent), m_frozen(new QTableView(this))
{
    m_frozen->setObjectName(QStringLiteral("FrozenNames"));
    m_frozen->setAccessibleName(QStringLiteral("Row names"));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->verticalHeader()->hide();
    // Widths travel only from the table to the overlay, so the overlay's header must not let the
    // user drag one.
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setSortIndicatorShown(true);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    // Sideways the table scrolls by pixels, so a column slides out from
    // under the overlay rather than jumping behind it.
    setHorizontalScrollMode(ScrollPerPixel);
    // The two vertical scroll bars exchange raw values, so both views must count in the same unit;
    // otherwise 3 could mean three rows in one and three pixels in the other.
    setVerticalScrollMode(ScrollPerPixel);
    viewport()->stackUnder(m_frozen);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section == 0) {
                    m_frozen->setColumnWidth(0, size);
                    placeFrozen();
                }
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { m_frozen->setRowHeight(section, size); });
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Scrolling over the overlay moves the table too. The pair of connections cannot loop, because
    // a slider emits valueChanged only when its value really changes.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, m_frozen->horizontalHeader(),
            &QHeaderView::setSortIndicator);
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { sortByFirstColumn(section); });
}

void FrozenColumnTable::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    m_frozen->setModel(model);
    // Each view gets a selection model of its own from setModel, so sharing the table's must come
    // after both calls.
    m_frozen->setSelectionModel(selectionModel());
    if (model) {
        // Columns that arrive with a reset or an insertion would otherwise appear in the overlay,
        // so the hiding is done again.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { showFirstColumnOnly(); });
        connect(model, &QAbstractItemModel::columnsInserted, this,
                [this] { showFirstColumnOnly(); });
    }
    showFirstColumnOnly();
}

void FrozenColumnTable::showFirstColumnOnly()
{
    const QAbstractItemModel* shown = model();
    const int columns = shown ? shown->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        m_frozen->setColumnHidden(c, c != 0);
    if (columns > 0)
        m_frozen->setColumnWidth(0, columnWidth(0));
    m_frozen->setSelectionBehavior(selectionBehavior());
    placeFrozen();
}

// The overlay covers the first column and its header, inside the frame.
void FrozenColumnTable::placeFrozen()
{
    // The overlay starts right of the row header: a frame of 1 and a header 30 wide give 31.
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    m_frozen->setGeometry(left, frameWidth(), columnWidth(0),
                          viewport()->height() + horizontalHeader()->height());
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
}

// As the table's own header sorts: a first click ascending, the next one
// the other way.
void FrozenColumnTable::sortByFirstColumn(int section)
{
    const QHeaderView* header = horizontalHeader();
    const bool again = header->sortIndicatorSection() == section;
    // With the indicator already on this section and ascending, the click gives descending; if it
    // stood on another column, ascending.
    const Qt::SortOrder order = again && header->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    if (isSortingEnabled())
        sortByColumn(section, order);
}

void FrozenColumnTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeFrozen();
}

void FrozenColumnTable::updateGeometries()
{
    QTableView::updateGeometries();
    placeFrozen();
}

// Moving left onto a cell that lies under the overlay scrolls it out.
QModelIndex FrozenColumnTable::moveCursor(CursorAction cursorAction,
                                          Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    if (cursorAction == MoveLeft && current.column() > 0 &&
        visualRect(current).topLeft().x() < columnWidth(0)) {
        // The shift is negative: a cell at x 30 beside a first column 100 wide gives -70, and
        // lowering the bar by 70 brings the cell to x 100.
        const int shift = columnViewportPosition(current.column()) - columnWidth(0);
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
    }
    return current;
}

// The first column is always in sight: reaching it scrolls rows only.
void FrozenColumnTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() == 0)
        horizontalScrollBar()->setValue(sideways);
}
