// ExportDialogs: how a file export asks the user for a path and tells of a
// failure. The main window uses Qt's own (non-native) file dialog and a
// message box; the views beside it ask through the same object, and tests
// put in their own answers.
#pragma once

#include <QString>

class QWidget;

class ExportDialogs
{
public:
    virtual ~ExportDialogs() = default;
    // The path chosen to save to, suggestion (a full path) preselected; an
    // empty string when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& suggestion,
                                 const QString& filter) = 0;
    virtual void showError(QWidget* parent, const QString& title, const QString& text) = 0;
};
