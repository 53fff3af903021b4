// ExportActions: the program's side of taking results away. It answers the
// charts' menu entries and Ctrl+C: the picture goes to the clipboard or to a
// PNG or SVG file, the drawn items to a CSV file. Suggested file names carry
// what the data do not: the spectrum type, the window and the signal's noise
// range and harmonic. Nothing here runs a cycle or draws noise; files are
// written only where the user says, through QSaveFile, so a failure leaves
// an existing file as it was.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class QIODevice;
class QWidget;
class TForm1;
class TRChart;

// How the export asks the user. The form uses Qt's own (non-native) file
// dialog and a message box; tests put in their own answers.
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

class ExportActions : public QObject
{
    Q_OBJECT
public:
    // Connects to both charts' menus and puts Ctrl+C on the form.
    explicit ExportActions(TForm1& form);
    ~ExportActions() override;

    // Replaces the dialogs; null keeps the current ones.
    void setDialogs(std::unique_ptr<ExportDialogs> dialogs);
    // The dialogs in use, for the other windows' exports to ask the same way.
    ExportDialogs& dialogs() const { return *m_dialogs; }

    void copyImage(TRChart& chart);
    void saveImage(TRChart& chart);
    void exportData(TRChart& chart);

    // The chart under the mouse pointer, else the spectrum chart.
    TRChart& chartUnderMouse() const;
    // File name without folder, e.g. "spectrum-magnitude-hamming-noise0-freq50"
    // followed by "." and suffix.
    QString suggestedName(const TRChart& chart, const QString& suffix) const;
    // The chart's items as CSV; the spectrum's column is the selected type.
    std::string csv(const TRChart& chart) const;
    // Folder the dialog opens in: the last one chosen in this session, at
    // first the user's documents folder.
    QString folder() const;

private:
    void connectChart(TRChart& chart);
    QString askPath(const TRChart& chart, const QString& title, const QString& suffix,
                    const QString& filter);
    // Tells the user why path could not be saved; nothing when it was.
    void reportFailure(const QString& path, const QString& title,
                       const std::optional<QString>& reason);
    QString quantity() const;

    TForm1& m_form;
    std::unique_ptr<ExportDialogs> m_dialogs;
    QString m_lastFolder;
};
