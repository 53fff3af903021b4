/*
 * Lays out and paints rows of text at column positions measured from a template, not from the rows
 * shown. layOutColumns() turns the template into m_columnX; setRows() compares new rows with the
 * cached texts, marks the rectangles that differ and requests a repaint, which paintEvent() serves
 * from the cache. m_rows and m_texts describe the same cells, so they have to change together, as
 * they do in setRows(). Accessibility clients are told last and read back through cellText() and
 * cellArea().
 */
#include "frmfft/textgrid.h"

#include "frmfft/textgridaccessible.h"

#include <QAccessible>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kColumnGap = 10;
constexpr int kRowSpacing = 2;

qsizetype columnCountOf(const QList<QStringList>& rows)
{
    qsizetype columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, row.size());
    return columns;
}

} // namespace

TextGrid::TextGrid(QWidget* parent) : TextGrid({}, parent) {}

TextGrid::TextGrid(const QList<QStringList>& columnTemplate, QWidget* parent)
    : QWidget(parent), m_template(columnTemplate)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    layOutColumns();
    // The static's initialiser runs once however many grids are made; the comma expression gives
    // the void call a value to store.
    static const bool accessible = (QAccessible::installFactory(textGridAccessibleFactory), true);
    Q_UNUSED(accessible);
}

void TextGrid::setColumnTemplate(const QList<QStringList>& columnTemplate)
{
    m_template = columnTemplate;
    layOutColumns();
    update();
}

void TextGrid::setRows(const QList<QStringList>& rows)
{
    if (rows == m_rows)
        return;
    // Most cells keep their text from one cycle to the next: only the moved
    // numbers are repainted.
    QRegion changed;
    // Rows that vanish have no new cell to mark them: going from 5 rows to 3 marks rows 3 and 4
    // here.
    for (qsizetype r = rows.size(); r < m_rows.size(); ++r)
        changed += QRect(0, int(r) * rowHeight(), width(), rowHeight());
    m_texts.resize(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Read before the resize below, so that the loop can tell added cells from those already
        // laid out.
        const qsizetype shown = m_texts[r].size();
        // A row's last cell runs to the widget's right edge, so a new cell count changes which
        // cell does, and the whole row is repainted.
        if (rows[r].size() != shown)
            changed += QRect(0, int(r) * rowHeight(), width(), rowHeight());
        m_texts[r].resize(rows[r].size());
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            if (c >= shown || m_texts[r][c].text() != rows[r][c]) {
                m_texts[r][c].setText(rows[r][c]);
                changed += cellRect(r, c, rows[r].size());
            }
    }
    // Has to come before m_rows is replaced, because columnCount() still counts the old rows here.
    const bool reshaped = rows.size() != m_rows.size() || columnCountOf(rows) != columnCount();
    m_rows = rows;
    update(changed);
    announceRows(reshaped);
}

// The cells' interfaces read the rows when asked; a client only needs to
// hear that they changed, and only one that listens.
void TextGrid::announceRows(bool reshaped)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTableModelChangeEvent event(
        this, reshaped ? QAccessibleTableModelChangeEvent::ModelReset
                       : QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(0);
    event.setLastRow(int(m_rows.size()) - 1);
    event.setFirstColumn(0);
    event.setLastColumn(int(columnCount()) - 1);
    QAccessible::updateAccessibility(&event);
}

qsizetype TextGrid::columnCount() const
{
    return columnCountOf(m_rows);
}

QString TextGrid::cellText(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

QRect TextGrid::cellArea(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return cellRect(row, column, m_rows[row].size());
}

QRect TextGrid::cellRect(qsizetype r, qsizetype c, qsizetype cells) const
{
    // A cell past the laid-out columns both starts and ends at width(), so its rectangle has no
    // width.
    const int left = c < m_columnX.size() ? m_columnX[c] : width();
    const int right = c + 1 < cells && c + 1 < m_columnX.size() ? m_columnX[c + 1] : width();
    return QRect(left, int(r) * rowHeight(), right - left, rowHeight());
}

int TextGrid::rowHeight() const
{
    return fontMetrics().height() + kRowSpacing;
}

void TextGrid::layOutColumns()
{
    QList<int> widths;
    for (const QStringList& row : m_template)
        for (qsizetype c = 0; c + 1 < row.size(); ++c) {
            if (widths.size() <= c)
                widths.append(0);
            widths[c] = std::max(widths[c], fontMetrics().horizontalAdvance(row[c]));
        }
    // Template widths of 40 and 30 give positions 0, 50 and 90: one more position than widths, so
    // the unmeasured last cell still has a start.
    m_columnX = {0};
    for (int width : widths)
        m_columnX.append(m_columnX.last() + width + kColumnGap);
}

void TextGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        layOutColumns();
    QWidget::changeEvent(event);
}

QSize TextGrid::contentSize() const
{
    // Only the last cell of a row is measured, from its column's start; this relies on the earlier
    // cells fitting, which cellsFitTheirColumns() checks.
    int width = 0;
    for (const QStringList& row : m_rows)
        if (!row.isEmpty() && row.size() <= m_columnX.size())
            width = std::max(width, m_columnX[row.size() - 1] +
                                        fontMetrics().horizontalAdvance(row.last()));
    return {width, int(m_rows.size()) * rowHeight()};
}

bool TextGrid::cellsFitTheirColumns() const
{
    for (const QStringList& row : m_rows) {
        if (row.size() > m_columnX.size())
            return false;
        // A text that ends exactly where the next column starts counts as not fitting.
        for (qsizetype c = 0; c + 1 < row.size(); ++c)
            if (m_columnX[c] + fontMetrics().horizontalAdvance(row[c]) >= m_columnX[c + 1])
                return false;
    }
    return true;
}

void TextGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (qsizetype r = 0; r < m_texts.size(); ++r) {
        const qsizetype cells = std::min(m_texts[r].size(), m_columnX.size());
        for (qsizetype c = 0; c < cells; ++c)
            if (event->region().intersects(cellRect(r, c, m_texts[r].size())))
                painter.drawStaticText(m_columnX[c], int(r) * rowHeight(), m_texts[r][c]);
    }
}
