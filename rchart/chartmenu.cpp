/*
 * Creates the menu's three actions, which appear in member declaration order because the
 * initialisers run that way.
 */
#include "rchart/chartmenu.h"

#include <QAction>

ChartMenu::ChartMenu(QWidget* parent)
    : QMenu(parent), m_copyImage(addAction(QStringLiteral("Copy Image"))),
      m_saveImage(addAction(QStringLiteral("Save Image\u2026"))),
      m_exportData(addAction(QStringLiteral("Export Data\u2026")))
{
    setObjectName(QStringLiteral("ChartMenu"));
}
