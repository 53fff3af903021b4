/*
 * Takes a chart's picture or data out to the clipboard or a file. The constructor ties both
 * charts' menu entries and the copy shortcut to the actions. The two saving actions run alike:
 * askPath builds a suggestion from the controls and the engine, shows the dialog and remembers the
 * folder; an empty path ends the action, and the outcome of the write goes to reportFailure. The
 * dialogs sit behind a replaceable object, so the actions themselves do not depend on how the user
 * is asked.
 */
#include "frmfft/exportactions.h"

#include "benchcore/spectypes.h"
#include "benchcore/testsignal.h"
#include "frmfft/dataexport.h"

#include "fourier/fastfourier.h"
#include "fourier/windownames.h"
#include "rchart/chartexport.h"
#include "rchart/chartfiles.h"
#include "rchart/chartmenu.h"
#include "rchart/rchart.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QShortcut>
#include <QStandardPaths>

namespace {

// The dialogs in use until setDialogs replaces them. Both run their own event loop, so a call
// returns once the user has answered.
class QtExportDialogs : public ExportDialogs
{
public:
    QString saveFileName(QWidget* parent, const QString& title, const QString& suggestion,
                         const QString& filter) override
    {
        QFileDialog dialog(parent, title, suggestion, filter);
        dialog.setObjectName(QStringLiteral("ExportFileDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an ending gets the suggestion's: "plot" becomes "plot.png" when the
        // suggestion ends in ".png".
        dialog.setDefaultSuffix(QFileInfo(suggestion).suffix());
        dialog.selectFile(suggestion);
        // Cancelling gives an empty string, which the saving actions take as nothing to do.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    void showError(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
        box.setObjectName(QStringLiteral("ExportErrorBox"));
        box.exec();
    }
};

// Window names as file-name words: lower case, spaces as dashes.
QString fileWord(std::string_view name)
{
    return QString::fromLatin1(name.data(), qsizetype(name.size()))
        .toLower()
        .replace(QLatin1Char(' '), QLatin1Char('-'));
}

// The name's ending decides the format, whatever its case: "a.SVG" is saved as SVG, a name with
// another ending as PNG.
bool isSvgName(const QString& path)
{
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

} // namespace

// Being a child of owner, this object is deleted with it. The sources hold references, so the
// charts and the engine must stay alive as long as an action can run.
ExportActions::ExportActions(QWidget& owner, Sources sources)
    : QObject(&owner), m_owner(owner), m_sources(std::move(sources)),
      m_dialogs(std::make_unique<QtExportDialogs>())
{
    connectChart(m_sources.input);
    connectChart(m_sources.spectrum);
    auto* copy = new QShortcut(QKeySequence::Copy, &owner);
    // The chart is picked when the keys are pressed, not when the connection is made.
    connect(copy, &QShortcut::activated, this, [this] { copyImage(chartUnderMouse()); });
}

ExportActions::~ExportActions() = default;

void ExportActions::connectChart(TRChart& chart)
{
    const ChartMenu* menu = chart.contextMenu();
    connect(menu->copyImageAction(), &QAction::triggered, this,
            [this, &chart] { copyImage(chart); });
    connect(menu->saveImageAction(), &QAction::triggered, this,
            [this, &chart] { saveImage(chart); });
    connect(menu->exportDataAction(), &QAction::triggered, this,
            [this, &chart] { exportData(chart); });
}

// Ignoring null keeps m_dialogs dereferenceable. A replacement destroys the former object, so a
// reference obtained earlier from dialogs() must not be used afterwards.
void ExportActions::setDialogs(std::unique_ptr<ExportDialogs> dialogs)
{
    if (dialogs)
        m_dialogs = std::move(dialogs);
}

void ExportActions::copyImage(TRChart& chart)
{
    QGuiApplication::clipboard()->setImage(
        chartexport::renderImage(chart, chart.devicePixelRatioF()));
}

void ExportActions::saveImage(TRChart& chart)
{
    const QString title = QStringLiteral("Save Image");
    const QString path = askPath(chart, title, QStringLiteral("png"),
                                 QStringLiteral("PNG image (*.png);;SVG image (*.svg)"));
    if (path.isEmpty())
        return;
    if (isSvgName(path))
        reportFailure(path, title, chartfiles::saveSvg(path, chart));
    else
        reportFailure(
            path, title,
            chartfiles::savePng(path, chartexport::renderImage(chart, chart.devicePixelRatioF())));
}

void ExportActions::exportData(TRChart& chart)
{
    const QString title = QStringLiteral("Export Data");
    const QString path =
        askPath(chart, title, QStringLiteral("csv"), QStringLiteral("CSV file (*.csv)"));
    if (path.isEmpty())
        return;
    // Read after the dialog has closed, so the rows are the chart's items at that moment, whereas
    // the suggested name was made before it opened.
    const std::string text = csv(chart);
    reportFailure(path, title, chartfiles::saveBytes(path, text.data(), qint64(text.size())));
}

TRChart& ExportActions::chartUnderMouse() const
{
    const QPoint pointer = QCursor::pos();
    for (TRChart* chart : {&m_sources.input, &m_sources.spectrum}) {
        // rect() is in the chart's own coordinates, so the global position is mapped first. A
        // hidden chart still has a rectangle, hence the visibility test.
        if (chart->isVisible() && chart->rect().contains(chart->mapFromGlobal(pointer)))
            return *chart;
    }
    return m_sources.spectrum;
}

// Noise 0, harmonic 50 and "csv" give "input-noise0-freq50.csv" for the input chart. The window's
// name is taken from the engine, while noise, harmonic and type come from the controls.
QString ExportActions::suggestedName(const TRChart& chart, const QString& suffix) const
{
    const BenchSettings now = m_sources.settings();
    const QString signal =
        QStringLiteral("noise%1-freq%2.%3").arg(now.noise).arg(now.harmonic).arg(suffix);
    if (&chart == &m_sources.input)
        return QStringLiteral("input-") + signal;
    return QStringLiteral("spectrum-%1-%2-")
               .arg(quantity(), fileWord(fourier::windowName(m_sources.engine.WeightingWindow()))) +
           signal;
}

std::string ExportActions::csv(const TRChart& chart) const
{
    // Charts are told apart by address; one that is not the input is treated as the spectrum.
    if (&chart == &m_sources.input)
        return dataexport::signalCsv(chart.Items());
    return dataexport::spectrumCsv(chart.Items(), quantity().toStdString(), m_sources.engine,
                                   testsignal::kSamplingInterval);
}

// The selected type's column name; with no type selected every line is
// drawn at 0 and the column is a plain "value".
QString ExportActions::quantity() const
{
    // isSpecType guards the index into SpecTypes. The fallback also keeps the column name from
    // being empty, which spectrumCsv requires.
    const int t = m_sources.settings().specType;
    return QString::fromLatin1(isSpecType(t) ? SpecTypes[t].Quantity : "value");
}

QString ExportActions::folder() const
{
    if (!m_lastFolder.isEmpty())
        return m_lastFolder;
    // Qt returns an empty string when it cannot determine the location; the home folder then
    // stands in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString ExportActions::askPath(const TRChart& chart, const QString& title, const QString& suffix,
                               const QString& filter)
{
    const QString suggestion = QDir(folder()).filePath(suggestedName(chart, suffix));
    const QString path = m_dialogs->saveFileName(&m_owner, title, suggestion, filter);
    // Remembered as soon as a file is chosen, even if writing it then fails; cancelling keeps the
    // former folder.
    if (!path.isEmpty())
        m_lastFolder = QFileInfo(path).absolutePath();
    return path;
}

// An empty reason means the file was saved. One arg call fills both placeholders, so a "%2" that
// happens to be in the path is not replaced by the reason.
void ExportActions::reportFailure(const QString& path, const QString& title,
                                  const std::optional<QString>& reason)
{
    if (!reason)
        return;
    m_dialogs->showError(&m_owner, title,
                         QStringLiteral("Could not save \u201c%1\u201d:\n%2")
                             .arg(QDir::toNativeSeparators(path), *reason));
}
