/*
 * Flattens a model into lines of text, reading it afresh on each call and keeping nothing between
 * calls.
 */
#include "widgetkit/tabletext.h"

#include <QStringList>

namespace tabletext {

QString tabSeparated(const QAbstractItemModel& model, int textRole)
{
    QStringList lines;
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    lines << header.join(QLatin1Char('\t'));
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data(textRole).toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    // join() puts '\n' only between lines, so the last one gets its own here; a model without rows
    // still yields its header line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tabletext
