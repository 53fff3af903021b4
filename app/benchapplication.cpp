/*
 * Sets the program's identity once at construction, then stands between Qt and each event's
 * receiver to stop exceptions there.
 */
#include "app/benchapplication.h"

#include "widgetkit/exceptionreport.h"

#include <QIcon>

#include <exception>

namespace {

// The bitmaps rendered from the installed drawing, compiled into the program.
QIcon applicationIcon()
{
    QIcon icon;
    // Both sizes go into one icon, leaving Qt to choose the better fit for each use.
    for (const int size : {48, 256})
        icon.addFile(QStringLiteral(":/icons/%1/" FFTBENCH_APP_ID ".png").arg(size));
    return icon;
}

} // namespace

BenchApplication::BenchApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setDesktopFileName(QStringLiteral(FFTBENCH_APP_ID));
    setWindowIcon(applicationIcon());
}

bool BenchApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(e);
    } catch (...) {
        showUnknownException();
    }
    // Reached only after an exception, and reports the event as not handled.
    return false;
}
