// A table as tab-separated text, the one form every table of the views puts
// on the clipboard: a header row of the model's horizontal headers, then one
// line per row in the model's order (a proxy's shown order when given a
// proxy), each line ending in '\n'. Cells are the model's data under
// textRole, converted to text.
#pragma once

#include <QAbstractItemModel>
#include <QString>

namespace tabletext {

QString tabSeparated(const QAbstractItemModel& model, int textRole = Qt::DisplayRole);

} // namespace tabletext
