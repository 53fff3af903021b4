// ExportActions: the program's side of taking results away. It answers the
// charts' menu entries and Ctrl+C: the picture goes to the clipboard or to a
// PNG or SVG file, the drawn items to a CSV file. Suggested file names carry
// what the data do not: the spectrum type, the window and the signal's noise
// range and harmonic. Nothing here runs a cycle or draws noise; files are
// written only where the user says, through QSaveFile, so a failure leaves
// an existing file as it was.
#pragma once

#include "benchcore/benchsettings.h"
#include "frmfft/exportdialogs.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QIODevice;
class QWidget;
class TFastFourier;
class TRChart;

class ExportActions : public QObject
{
    Q_OBJECT
public:
    // What the export reads: the charts, the engine (the spectrum's window
    // and line frequencies) and what the controls mean at the moment it runs.
    struct Sources
    {
        TRChart& input;
        TRChart& spectrum;
        const TFastFourier& engine;
        std::function<BenchSettings()> settings;
    };

    // Connects to both charts' menus and puts Ctrl+C on owner, which also
    // parents the dialogs.
    ExportActions(QWidget& owner, Sources sources);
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

    QWidget& m_owner;
    Sources m_sources;
    std::unique_ptr<ExportDialogs> m_dialogs;
    QString m_lastFolder;
};
