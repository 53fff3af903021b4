// The application object. An exception that escapes an event handler is
// shown to the user in a message box instead of ending the program; the
// window stays open with whatever had been drawn.
//
// It also gives every window the program's icon and announces the desktop
// entry's id, so that a desktop groups the windows under the installed entry.
#pragma once

#include <QApplication>

class BenchApplication : public QApplication
{
    Q_OBJECT
public:
    BenchApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
