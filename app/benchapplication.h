// The application object. An exception that escapes an event handler is
// shown to the user in a message box instead of ending the program; the
// window stays open with whatever had been drawn.
#pragma once

#include <QApplication>

class BenchApplication : public QApplication
{
    Q_OBJECT
public:
    BenchApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
