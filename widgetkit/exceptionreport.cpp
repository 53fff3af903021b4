/*
 * Shows an exception's text, read in the local 8-bit encoding, or a fixed sentence in a modal box
 * that blocks until dismissed.
 */
#include "widgetkit/exceptionreport.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void showMessage(const QString& text)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                          text);
}

} // namespace

void showException(const std::exception& e)
{
    showMessage(QString::fromLocal8Bit(e.what()));
}

void showUnknownException()
{
    showMessage(QStringLiteral("Unknown exception"));
}
